#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "storage/connection.h"

namespace nubo::storage {

inline constexpr std::string_view kPoolTimedOut = "pool timed out while waiting for an open connection";
inline constexpr std::string_view kPoolClosed = "attempted to acquire a connection on a closed pool";

struct PoolLimits {
  std::size_t maxConnections = 10;
  std::chrono::milliseconds acquireTimeout = std::chrono::seconds(30);
  std::chrono::milliseconds idleTimeout = std::chrono::minutes(10);
  std::chrono::milliseconds maxLifetime = std::chrono::minutes(30);
};

// The connections of one loaded database. Connections are opened on demand up to the limit
// and reused; each request holds one for as long as it runs, so requests of one database run
// side by side, each on its own connection. Connections past their idle or lifetime limit are
// closed whenever the pool is used.
class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
 public:
  // A connection taken from the pool; it goes back when the lease ends. A lease keeps its pool
  // alive, so a request may finish on a pool that the registry has since replaced.
  class Lease {
   public:
    Lease(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Connection> connection);
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&&) noexcept = delete;
    ~Lease();

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    std::shared_ptr<ConnectionPool> pool_;
    std::unique_ptr<Connection> connection_;
  };

  // Opens one connection at once, so that a file that cannot be opened fails here.
  static std::expected<std::shared_ptr<ConnectionPool>, bridge::Failure> open(std::filesystem::path file,
                                                                              PoolLimits limits = {});

  ConnectionPool(std::filesystem::path file, PoolLimits limits);  // use open()

  std::expected<Lease, bridge::Failure> acquire();

  // Refuses every later acquire, closes the idle connections and waits until the ones in use
  // have come back and are closed too.
  void close();

 private:
  using Clock = Connection::Clock;
  struct Idle {
    std::unique_ptr<Connection> connection;
    Clock::time_point since;
  };

  void release(std::unique_ptr<Connection> connection);
  bool expired(const Connection& connection, Clock::time_point now) const;
  // Closes connections outside the lock, then stops counting them, so that close() returns
  // only when every connection is really closed.
  void retire(std::unique_lock<std::mutex>& lock, std::deque<Idle> retired);

  const std::filesystem::path file_;
  const PoolLimits limits_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Idle> idle_;  // most recently returned at the back
  std::size_t open_ = 0;   // idle, in use, or being opened
  bool closed_ = false;
};

}  // namespace nubo::storage
