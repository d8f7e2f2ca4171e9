/*
 * Tests how the connection pool lends, reuses, replaces and closes SQLite connections, with limits
 * short enough to expire within a test. A lease gives its connection back when it is destroyed, so
 * the inner braces decide when that happens. To tell a reused connection from a new one, `mark`
 * leaves a temporary table on it and `marked` looks for that table through a later lease.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "storage/connection_pool.h"
#include "storage/database_file.h"
#include "storage/tests/test_support.h"

namespace nubo::storage::testing {
namespace {

using namespace std::chrono_literals;

class StorageConnectionPool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(createWalDatabase(file_)); }

  std::shared_ptr<ConnectionPool> open(PoolLimits limits) {
    auto pool = ConnectionPool::open(file_, limits);
    EXPECT_TRUE(pool) << pool.error().text;
    return pool ? *pool : nullptr;
  }

  // Connection-private state: a temporary table lives exactly as long as its connection.
  static void mark(ConnectionPool::Lease& lease) {
    ASSERT_TRUE(runScript(lease->handle(), "CREATE TEMP TABLE marker (x)"));
  }
  // The query fails on a connection without the table, so false means that the lease holds a
  // different connection from the marked one.
  static bool marked(ConnectionPool::Lease& lease) {
    return runScript(lease->handle(), "SELECT * FROM temp.marker").has_value();
  }

  TempFolder folder_;
  // Declared after the folder because its initializer reads the folder's path.
  std::filesystem::path file_ = folder_.path() / "pool.db";
};

TEST_F(StorageConnectionPool, WaitsForAFreeConnectionUpToItsLimit) {
  auto pool = open({.maxConnections = 2, .acquireTimeout = 300ms});
  auto first = pool->acquire();
  auto second = pool->acquire();
  ASSERT_TRUE(first && second);

  // Both connections are out, so this request waits its 300 ms and then fails.
  auto timedOut = pool->acquire();
  ASSERT_FALSE(timedOut);
  EXPECT_EQ(timedOut.error().text, kPoolTimedOut);

  auto waiting = std::async(std::launch::async, [&] { return pool->acquire().has_value(); });
  // 50 ms is well within the limit, so the request must still be waiting. Moving the lease into a
  // local that ends at its brace then returns the connection, and the waiting request gets it.
  ASSERT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
  { auto done = std::move(*first); }
  EXPECT_TRUE(waiting.get());
}

TEST_F(StorageConnectionPool, ReusesItsConnectionsWithinTheirLimits) {
  auto pool = open({});
  {
    auto lease = pool->acquire();
    ASSERT_TRUE(lease);
    mark(*lease);
  }
  auto again = pool->acquire();
  ASSERT_TRUE(again);
  EXPECT_TRUE(marked(*again));
}

TEST_F(StorageConnectionPool, ReplacesConnectionsPastTheirIdleOrLifetimeLimit) {
  // Each pass shortens one limit and leaves the others at their defaults, so the replacement can
  // be put down to that limit.
  for (PoolLimits limits : {PoolLimits{.idleTimeout = 50ms}, PoolLimits{.maxLifetime = 50ms}}) {
    auto pool = open(limits);
    {
      auto lease = pool->acquire();
      ASSERT_TRUE(lease);
      mark(*lease);
    }
    // Twice the limit, so the connection has expired by the next request.
    std::this_thread::sleep_for(100ms);
    auto later = pool->acquire();
    ASSERT_TRUE(later);
    EXPECT_FALSE(marked(*later));
  }
}

TEST_F(StorageConnectionPool, CloseWaitsForConnectionsInUseAndRefusesLaterRequests) {
  // The only connection is leased, so each further request fails in either state, and the text
  // tells whether closing has begun.
  auto pool = open({.maxConnections = 1, .acquireTimeout = 50ms});
  auto lease = pool->acquire();
  ASSERT_TRUE(lease);

  std::atomic<bool> returned = false;
  auto closing = std::async(std::launch::async, [&] {
    pool->close();
    // Read straight after `close` returns: true means that the lease was on its way back by then.
    return returned.load();
  });
  // Requests are refused as soon as closing begins (before, they time out on the busy pool).
  std::string refusal;
  // Each attempt takes up to 50 ms, so the loop waits for the other thread to enter `close`
  // without relying on a fixed delay.
  do {
    auto attempt = pool->acquire();
    ASSERT_FALSE(attempt);
    refusal = attempt.error().text;
  } while (refusal == kPoolTimedOut);
  EXPECT_EQ(refusal, kPoolClosed);

  ASSERT_EQ(closing.wait_for(100ms), std::future_status::timeout) << "close did not wait for the lease";
  // Must come before the lease goes back; otherwise `close` could return and read false although
  // it had waited.
  returned = true;
  { auto done = std::move(*lease); }
  EXPECT_TRUE(closing.get()) << "close returned before the connection came back";
}

TEST_F(StorageConnectionPool, OpeningAFileThatIsNotADatabaseFails) {
  // `SetUp` has put a valid database here, so it is removed before other bytes take its name.
  std::filesystem::remove(file_);
  { std::ofstream(file_) << std::string(4096, 'x'); }
  auto pool = ConnectionPool::open(file_);
  ASSERT_FALSE(pool);
  EXPECT_EQ(pool.error().text, "error returned from database: (code: 26) file is not a database");
}

}  // namespace
}  // namespace nubo::storage::testing
