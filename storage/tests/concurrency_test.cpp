/*
 * Puts the storage service under contention: ten threads that write and read at once, two threads
 * that make the first load together, and a writer blocked by a lock on another connection. In the
 * first two tests a latch lines the threads up so that their calls overlap, and each thread leaves
 * its result in a slot of its own, checked after the joins. `RawDatabase` stands outside the
 * service, to inspect the file or to hold its lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "storage/migrations.h"
#include "storage/tests/test_support.h"

namespace nubo::storage::testing {
namespace {

using namespace std::chrono_literals;

class StorageConcurrency : public ServiceTest {};

TEST_F(StorageConcurrency, TenStatementsInFlightAreAllAnswered) {
  ASSERT_TRUE(load());
  ASSERT_TRUE(execute("CREATE TABLE hits (worker INTEGER, round INTEGER)"));
  constexpr int kWorkers = 10;
  constexpr int kRounds = 20;
  std::latch start(kWorkers);
  // One slot per worker, sized before the threads start, so no two threads touch the same element
  // and no lock is needed.
  std::vector<std::string> failures(kWorkers);
  std::vector<std::thread> workers;
  for (int worker = 0; worker < kWorkers; ++worker) {
    workers.emplace_back([&, worker] {
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        auto inserted = execute("INSERT INTO hits VALUES ($1, $2)", {worker, round});
        auto read = select("SELECT count(*) AS n FROM hits WHERE worker = $1", {worker});
        // Each worker counts only its own rows, so after round 0 it must read 1 and after round 19
        // it must read 20. A lower count would mean that the read did not see an insert already
        // answered.
        if (!inserted)
          failures[worker] = inserted.error().text;
        else if (!read)
          failures[worker] = read.error().text;
        else if ((*read)[0]["n"] != round + 1)
          failures[worker] = "lost a write: " + read->dump();
      }
    });
  }
  for (auto& thread : workers) thread.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  // 10 workers times 20 rounds.
  EXPECT_EQ(*select("SELECT count(*) AS n FROM hits"), Json::parse(R"([{"n":200}])"));
}

TEST_F(StorageConcurrency, TwoFirstLoadsBothAnswerAfterTheMigrations) {
  // Each attempt has a fresh folder and service, since only a first load has migrations to race
  // over, and a single attempt could miss the overlap.
  for (int attempt = 0; attempt < 5; ++attempt) {
    TempFolder folder;
    StorageService service(folderLookup(folder.path()));
    service.addPendingMigrations(std::string(kAppDatabase), appMigrations());
    std::latch start(2);
    std::vector<std::string> answers(2);
    auto startUp = [&](int which) {
      start.arrive_and_wait();
      auto loaded = service.load(loadArgs("sqlite:nubo.db"));
      if (!loaded) {
        answers[which] = loaded.error().text;
        return;
      }
      // What the UI does as soon as its load answers.
      auto tasks = selectText(service, statementArgs("sqlite:nubo.db", "SELECT count(*) AS n FROM tasks"));
      answers[which] = tasks ? *tasks : tasks.error().text;
    };
    std::thread first(startUp, 0);
    std::thread second(startUp, 1);
    first.join();
    second.join();
    // Three sample tasks in both answers mean that neither load answered too early. The ledger
    // below must hold each version once.
    EXPECT_EQ(answers[0], R"([{"n":3}])");
    EXPECT_EQ(answers[1], R"([{"n":3}])");
    EXPECT_EQ(RawDatabase(folder.path() / "nubo.db").value("SELECT group_concat(version) FROM _nubo_migrations"),
              "1,2,3,4,5");
  }
}

TEST_F(StorageConcurrency, WriterWaitsFiveSecondsForTheLockThenFails) {
  ASSERT_TRUE(load());
  RawDatabase holder(databaseFile());
  // IMMEDIATE takes the write lock at once; a plain BEGIN would take it only at the first write.
  holder.run("BEGIN IMMEDIATE");

  // The lock is held until the writer has given up, or for 30 s should it never give up: a
  // fixed release time would race the busy timeout on a loaded machine.
  std::atomic<bool> released = false;
  std::atomic<bool> gaveUp = false;
  std::thread releaseLater([&] {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!gaveUp && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    // Set before the commit, so a reader that still finds it false knows that the lock was held at
    // that moment.
    released = true;
    holder.run("COMMIT");
  });
  const auto started = std::chrono::steady_clock::now();
  auto blocked = execute("UPDATE tasks SET today = 1");
  const auto waited = std::chrono::steady_clock::now() - started;
  // Has to be read before `gaveUp` is set, because from then on the other thread may release the
  // lock at any time.
  const bool failedWhileHeld = !released;
  gaveUp = true;
  releaseLater.join();

  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().text, "error returned from database: (code: 5) database is locked");
  EXPECT_TRUE(failedWhileHeld);
  // Half a second of slack below the five seconds. There is no upper bound, so a slow machine does
  // not fail the test.
  EXPECT_GE(waited, 4500ms) << "the busy timeout was not waited for";

  // With the lock gone the same statement succeeds on the three sample tasks, so the timeout did
  // not leave the service stuck.
  auto next = execute("UPDATE tasks SET today = 1");
  ASSERT_TRUE(next) << next.error().text;
  EXPECT_EQ((*next)[0], 3);
}

}  // namespace
}  // namespace nubo::storage::testing
