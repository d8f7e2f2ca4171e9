// Figures of the change log and the merge, on real database files:
// - the first sync of a large list: 10,000 tasks and 50,000 runs recorded and sealed on one
//   device, and applied on a new one (time, batches, bytes);
// - one small batch applied on a device that holds 10,000 tasks (the tree is repaired as a
//   whole after every batch);
// - encoded bytes of 1,000 edits, each sealed on its own and all in one batch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "sync/sqlite_change_store.h"
#include "sync/tests/support/replica.h"

namespace nubo::sync::testing {
namespace {

constexpr int kTasks = 10'000;
constexpr int kRuns = 50'000;

void fill(const std::filesystem::path& file) {
  createDatabase(file);
  auto c = db::open(file.string()).value();
  db::exec(c.get(), "BEGIN").value();
  auto task = db::Statement::prepare(c.get(), "INSERT INTO tasks (id, parent_id, position, title) VALUES (?1, ?2, ?3, ?4)").value();
  for (int i = 0; i < kTasks; ++i) {
    // Ten top-level tasks, each with ten children, each with 99 grandchildren.
    std::string id = "task-" + std::to_string(i);
    std::optional<std::string> parent;
    if (i >= 10 && i < 110) parent = "task-" + std::to_string(i % 10);
    if (i >= 110) parent = "task-" + std::to_string(10 + i % 100);
    task.bind(1, id).bindValue(2, parent ? Value{*parent} : Value{}).bind(3, "a" + std::to_string(i % 10) + std::to_string(i)).bind(4, "タスク " + std::to_string(i));
    task.run().value();
  }
  auto run = db::Statement::prepare(c.get(), "INSERT INTO task_histories (id, task_id, status, target_time, elapsed_time, "
                                             "title_snapshot, ancestor_titles_snapshot) VALUES (?1, ?2, 'done', 1500, ?3, ?4, '[\"親\"]')").value();
  for (int i = 0; i < kRuns; ++i) {
    run.bind(1, "run-" + std::to_string(i)).bind(2, "task-" + std::to_string(i % kTasks)).bindValue(3, Value{1499.5}).bind(4, "タスク " + std::to_string(i % kTasks));
    run.run().value();
  }
  db::exec(c.get(), "COMMIT").value();
}

struct Source {
  TempFolder folder;
  std::vector<OutgoingBatch> batches;
  std::size_t bytes = 0;
  Source() {
    fill(folder.path() / "source.db");
    auto store = SqliteChangeStore::open((folder.path() / "source.db").string(), {}, [] { return std::string("aa"); }).value();
    while (auto next = store->nextOutgoing().value()) {
      bytes += next->bytes.size();
      batches.push_back(*next);
      store->markPublished(next->number).value();
    }
  }
};

Source& source() {
  static Source shared;
  return shared;
}

std::unique_ptr<SqliteChangeStore> emptyDevice(const std::filesystem::path& file) {
  createDatabase(file);
  auto c = db::open(file.string()).value();
  db::exec(c.get(), "DELETE FROM tasks").value();
  return SqliteChangeStore::open(file.string(), {}, [] { return std::string("bb"); }).value();
}

void FirstSyncOfTenThousandTasksAndFiftyThousandRuns(benchmark::State& state) {
  Source& from = source();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TempFolder folder;
    auto store = emptyDevice(folder.path() / ("first-" + std::to_string(round++) + ".db"));
    state.ResumeTiming();
    for (const auto& batch : from.batches) store->applyRemote("aa", batch.number, batch.bytes).value();
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.counters["batches"] = static_cast<double>(from.batches.size());
  state.counters["encoded_MB"] = static_cast<double>(from.bytes) / 1e6;
}
BENCHMARK(FirstSyncOfTenThousandTasksAndFiftyThousandRuns)->Unit(benchmark::kMillisecond)->Iterations(2);

// What the device holding the list does first: record every row as its first writes (one
// transaction, which the page's writes wait for) and seal them into batches.
void StartAndSealTenThousandTasksAndFiftyThousandRuns(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TempFolder folder;
    auto file = folder.path() / ("start-" + std::to_string(round++) + ".db");
    fill(file);
    state.ResumeTiming();
    auto started = std::chrono::steady_clock::now();
    auto store = SqliteChangeStore::open(file.string(), {}, [] { return std::string("aa"); }).value();
    state.counters["snapshot_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    started = std::chrono::steady_clock::now();
    store->nextOutgoing().value();
    state.counters["seal_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(StartAndSealTenThousandTasksAndFiftyThousandRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

void OneEditAppliedOnTenThousandTasks(benchmark::State& state) {
  Source& from = source();
  TempFolder folder;
  auto store = emptyDevice(folder.path() / "holder.db");
  for (const auto& batch : from.batches) store->applyRemote("aa", batch.number, batch.bytes).value();
  // Small batches from a third device, each retitling one task.
  TempFolder writerFolder;
  Replica writer(writerFolder.path(), "cc");
  std::vector<Published> edits;
  for (int i = 0; i < 64; ++i) {
    writer.sql("INSERT OR REPLACE INTO tasks (id, parent_id, position, title) VALUES ('task-" + std::to_string(i) + "', NULL, 'a" +
               std::to_string(i % 10) + std::to_string(i) + "', 'edit " + std::to_string(i) + "')");
    for (auto& batch : writer.publish()) edits.push_back(std::move(batch));
  }
  std::size_t at = 0;
  for (auto _ : state) {
    if (at == edits.size()) {
      state.SkipWithError("ran out of prepared edits");
      break;
    }
    store->applyRemote("cc", edits[at].number, edits[at].bytes).value();
    ++at;
  }
}
BENCHMARK(OneEditAppliedOnTenThousandTasks)->Unit(benchmark::kMillisecond)->Iterations(32);

void EncodedBytesOfAThousandEdits(benchmark::State& state) {
  const bool eachOnItsOwn = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    TempFolder folder;
    Replica device(folder.path(), "aa");
    for (int i = 0; i < 100; ++i) device.addTask("0b6f1c2e-4a1d-4c3e-9a7b-" + std::to_string(100000000000 + i), std::nullopt, "a" + std::to_string(i % 10) + "V", "買い物リスト");
    device.publish();
    std::mt19937 random(7);
    std::size_t bytes = 0;
    state.ResumeTiming();
    for (int edit = 0; edit < 1000; ++edit) {
      std::string id = "0b6f1c2e-4a1d-4c3e-9a7b-" + std::to_string(100000000000 + random() % 100);
      // Mostly titles, some marks and moves, as a day of planning goes.
      switch (edit % 5) {
        case 0: device.setToday(id, edit % 2 == 0); break;
        case 1: device.move(id, std::nullopt, "a" + std::to_string(edit % 10) + "G" + std::to_string(edit)); break;
        default: device.retitle(id, "牛乳とパンを買う " + std::to_string(edit)); break;
      }
      if (eachOnItsOwn) {
        for (const auto& batch : device.publish()) bytes += batch.bytes.size();
      }
    }
    if (!eachOnItsOwn) {
      for (const auto& batch : device.publish()) bytes += batch.bytes.size();
    }
    state.counters["bytes_per_1000_edits"] = static_cast<double>(bytes);
  }
}
BENCHMARK(EncodedBytesOfAThousandEdits)->Arg(1)->Arg(0)->ArgNames({"each_sealed_alone"})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace nubo::sync::testing

BENCHMARK_MAIN();
