/*
 * Lends SQLite connections as leases that hand themselves back when destroyed. Acquiring reuses an
 * idle connection, opens another while under the limit, or waits on changed_ until something
 * changes or the deadline passes. One mutex guards idle_, open_ and closed_; it is let go while
 * files are opened or closed, so the state is checked again after each such gap. Closing relies on
 * the same count, returning once open_ reaches zero.
 */
#include "storage/connection_pool.h"

#include <algorithm>
#include <utility>

namespace nubo::storage {

ConnectionPool::Lease::Lease(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Connection> connection)
    : pool_(std::move(pool)), connection_(std::move(connection)) {}

ConnectionPool::Lease::~Lease() {
  if (connection_) pool_->release(std::move(connection_));
}

std::expected<std::shared_ptr<ConnectionPool>, bridge::Failure> ConnectionPool::open(std::filesystem::path file,
                                                                                     PoolLimits limits) {
  auto pool = std::make_shared<ConnectionPool>(std::move(file), limits);
  // The lease ends with this if statement, so its connection is already idle when the caller
  // receives the pool.
  if (auto first = pool->acquire(); !first) return std::unexpected(first.error());
  return pool;
}

ConnectionPool::ConnectionPool(std::filesystem::path file, PoolLimits limits)
    : file_(std::move(file)), limits_(limits) {}

std::expected<ConnectionPool::Lease, bridge::Failure> ConnectionPool::acquire() {
  std::unique_lock lock(mutex_);
  // One reading of the clock serves the common case, a free connection at once.
  auto now = Clock::now();
  const auto deadline = now + limits_.acquireTimeout;
  for (;; now = Clock::now()) {
    if (closed_) return bridge::fail(bridge::FailureCode::failed, std::string(kPoolClosed));

    const auto isStale = [&](const Idle& idle) {
      return now - idle.since >= limits_.idleTimeout || expired(*idle.connection, now);
    };
    // Checked first: an empty deque of stale connections would still cost an allocation.
    if (std::any_of(idle_.begin(), idle_.end(), isStale)) {
      std::deque<Idle> stale;
      for (auto it = idle_.begin(); it != idle_.end();) {
        if (isStale(*it)) {
          stale.push_back(std::move(*it));
          it = idle_.erase(it);
        } else {
          ++it;
        }
      }
      retire(lock, std::move(stale));
      continue;  // the lock was let go meanwhile
    }

    if (!idle_.empty()) {
      // Taking the newest leaves older ones unused until they reach the idle limit, so a quiet
      // pool shrinks.
      auto connection = std::move(idle_.back().connection);
      idle_.pop_back();
      return Lease(shared_from_this(), std::move(connection));
    }

    if (open_ < limits_.maxConnections) {
      // Counted before the lock is let go, so threads opening at the same time cannot together
      // exceed maxConnections.
      ++open_;
      lock.unlock();
      auto opened = Connection::open(file_);
      lock.lock();
      if (!opened) {
        --open_;
        changed_.notify_all();
        return std::unexpected(opened.error());
      }
      // close() may have run during the open and be waiting for this connection; retire() uncounts
      // it.
      if (closed_) {
        std::deque<Idle> unused;
        unused.push_back({std::move(*opened), now});
        retire(lock, std::move(unused));
        return bridge::fail(bridge::FailureCode::failed, std::string(kPoolClosed));
      }
      return Lease(shared_from_this(), std::move(*opened));
    }

    // Tested after the attempts above, so a zero timeout still gets one try and a waiter woken at
    // the deadline a last one.
    if (now >= deadline) return bridge::fail(bridge::FailureCode::failed, std::string(kPoolTimedOut));
    changed_.wait_until(lock, deadline);
  }
}

void ConnectionPool::close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  retire(lock, std::exchange(idle_, {}));
  // The calling thread must not hold a lease itself, or the count could not reach zero.
  changed_.wait(lock, [this] { return open_ == 0; });
}

void ConnectionPool::release(std::unique_ptr<Connection> connection) {
  const bool reusable = connection->endOpenTransaction();
  std::unique_lock lock(mutex_);
  const auto now = Clock::now();
  if (closed_ || !reusable || expired(*connection, now)) {
    std::deque<Idle> done;
    done.push_back({std::move(connection), now});
    retire(lock, std::move(done));
    return;
  }
  idle_.push_back({std::move(connection), now});
  changed_.notify_all();
}

bool ConnectionPool::expired(const Connection& connection, Clock::time_point now) const {
  return now - connection.openedAt() >= limits_.maxLifetime;
}

// Entered and left with the lock held, but not held throughout: callers must look at shared state
// afresh afterwards.
void ConnectionPool::retire(std::unique_lock<std::mutex>& lock, std::deque<Idle> retired) {
  const std::size_t count = retired.size();
  if (count == 0) return;
  lock.unlock();
  retired.clear();
  lock.lock();
  open_ -= count;
  changed_.notify_all();
}

}  // namespace nubo::storage
