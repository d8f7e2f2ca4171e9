// Per-statement cost of the storage service beside the same work done directly with SQLite's C
// interface, on the same database file in the same run:
//   execute: a single-row UPDATE by id in autocommit;
//   select:  1,000 rows of the 9 columns of task_histories.
// The service figures run the registered bridge operation up to the answer's text, the text
// the window hands to the web view: argument handling, the pool, the statement cache and
// writing the JSON. "select/direct_to_text" is the direct loop plus writing the same rows as
// JSON text, so that the select ratio can be split into writing and service overhead.
// The ratios are taken from the medians of the repetitions (five unless given).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/router.h"
#include "storage/migrations.h"
#include "storage/register.h"
#include "storage/row_json_writer.h"
#include "storage/sqlite_support.h"
#include "storage/storage_service.h"

namespace {

using nubo::bridge::Json;
namespace storage = nubo::storage;

constexpr int kHistoryRows = 1000;
constexpr const char* kDb = "sqlite:bench.db";
constexpr const char* kUpdate = "UPDATE tasks SET title = $1 WHERE id = $2";
constexpr const char* kSelect = "SELECT * FROM task_histories";
constexpr const char* kTaskId = "249727cd-d71e-4c69-8359-a9d0226f6a76";

std::filesystem::path makeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nubo-storage-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// A migrated database with 1,000 history rows, loaded through the service.
class BenchDatabase {
 public:
  BenchDatabase()
      : folder_(makeTempFolder()),
        service_([folder = folder_]() -> std::expected<std::filesystem::path, std::string> { return folder; }) {
    storage::registerStorageService(router_, service_);
    service_.addPendingMigrations(kDb, storage::appMigrations());
    check(service_.load(Json{{"db", kDb}}));
    for (int row = 0; row < kHistoryRows; ++row) {
      check(service_.execute(
          Json{{"db", kDb},
               {"query",
                "INSERT INTO task_histories (id, task_id, status, target_time, elapsed_time, title_snapshot, "
                "ancestor_titles_snapshot) VALUES ($1, $2, $3, $4, $5, $6, $7)"},
               {"values", Json::array({"history-" + std::to_string(row), kTaskId, "done", 1500, 1234.5 + row,
                                       "タスクの題名 " + std::to_string(row), R"(["親タスク","中間"])"})}}));
    }
  }
  ~BenchDatabase() {
    service_.closeAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  storage::StorageService& service() { return service_; }
  const nubo::bridge::Route& route(const char* operation) const { return *router_.find("storage", operation); }
  std::filesystem::path file() const { return folder_ / "bench.db"; }

 private:
  template <typename Answer>
  static void check(const Answer& answer) {
    if (!answer) throw std::runtime_error(answer.error().text);
  }

  std::filesystem::path folder_;
  storage::StorageService service_;
  nubo::bridge::Router router_;
};

BenchDatabase& database() {
  static BenchDatabase instance;
  return instance;
}

// A connection set up as the service sets up its own, with one statement prepared once.
struct DirectStatement {
  storage::DatabaseHandle db;
  storage::StatementHandle statement;

  explicit DirectStatement(const char* sql) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(database().file().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    db.reset(raw);
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
      throw std::runtime_error(storage::databaseError(raw).text);
    }
    statement.reset(prepared);
  }
};

const nubo::bridge::EmitEvent kNoEvents = [](std::string_view, Json) {};

void executeService(benchmark::State& state) {
  const Json args = {{"db", kDb}, {"query", kUpdate}, {"values", Json::array({"renamed", kTaskId})}};
  const auto& route = database().route("execute");
  for (auto _ : state) {
    auto answer = route.answer({args, kNoEvents});
    if (!answer.starts_with(R"({"ok":true,"value":[1,)")) state.SkipWithError(answer.c_str());
    benchmark::DoNotOptimize(answer);
  }
}

void executeDirect(benchmark::State& state) {
  DirectStatement update(kUpdate);
  sqlite3_stmt* statement = update.statement.get();
  const std::string title = "renamed";
  const std::string id = kTaskId;
  for (auto _ : state) {
    sqlite3_bind_text(statement, 1, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    if (sqlite3_step(statement) != SQLITE_DONE || sqlite3_changes(update.db.get()) != 1) {
      state.SkipWithError("update failed");
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
}

void selectService(benchmark::State& state) {
  const Json args = {{"db", kDb}, {"query", kSelect}, {"values", Json::array()}};
  const auto& route = database().route("select");
  for (auto _ : state) {
    auto answer = route.answer({args, kNoEvents});
    if (!answer.starts_with(R"({"ok":true,"value":[{"id":"history-0",)")) state.SkipWithError(answer.c_str());
    benchmark::DoNotOptimize(answer);
  }
}

// Reads every value of every row as the C interface hands it out, without converting it.
void selectDirect(benchmark::State& state) {
  DirectStatement select(kSelect);
  sqlite3_stmt* statement = select.statement.get();
  for (auto _ : state) {
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      ++rows;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        benchmark::DoNotOptimize(sqlite3_column_name(statement, column));
        switch (sqlite3_column_type(statement, column)) {
          case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
            break;
          case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
            break;
          case SQLITE_TEXT:
          case SQLITE_BLOB:
            benchmark::DoNotOptimize(sqlite3_column_blob(statement, column));
            benchmark::DoNotOptimize(sqlite3_column_bytes(statement, column));
            break;
          default:
            break;
        }
      }
    }
    sqlite3_reset(statement);
    if (rows != kHistoryRows) state.SkipWithError("select failed");
  }
}

void selectDirectToText(benchmark::State& state) {
  DirectStatement select(kSelect);
  sqlite3_stmt* statement = select.statement.get();
  std::string rows;  // reused, as the service reuses its buffer
  for (auto _ : state) {
    rows.clear();
    storage::RowJsonWriter writer(rows);
    int count = 0;
    for (; sqlite3_step(statement) == SQLITE_ROW; ++count) writer.append(statement);
    writer.finish();
    sqlite3_reset(statement);
    if (count != kHistoryRows) state.SkipWithError("select failed");
    benchmark::DoNotOptimize(rows);
  }
}

// Prints the usual table, then the service/direct ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = run.run_name.function_name;
      if (!median && medians_.contains(name)) continue;
      if (median) medians_.insert(name);
      realTimes_[name] = run.GetAdjustedRealTime();
      cpuTimes_[name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Both clocks: on a shared machine CPU time is the steadier one, while real time also counts
  // the waits for the disk.
  void printRatio(const std::string& over, const std::string& under) const {
    const double real = ratio(realTimes_, over, under);
    const double cpu = ratio(cpuTimes_, over, under);
    if (real > 0 && cpu > 0) std::printf("%-44s real %6.2f   cpu %6.2f\n", (over + " / " + under).c_str(), real, cpu);
  }

 private:
  static double ratio(const std::map<std::string, double>& times, const std::string& over, const std::string& under) {
    auto a = times.find(over);
    auto b = times.find(under);
    return a == times.end() || b == times.end() || b->second <= 0 ? 0 : a->second / b->second;
  }

  std::set<std::string> medians_;
  std::map<std::string, double> realTimes_;
  std::map<std::string, double> cpuTimes_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("execute/service", executeService)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("execute/direct", executeDirect)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("select/service", selectService)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("select/direct", selectDirect)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("select/direct_to_text", selectDirectToText)->Unit(benchmark::kMicrosecond);
  // On a shared machine single runs scatter widely: unless told otherwise, take the medians
  // of five runs each.
  std::vector<char*> arguments(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
  const bool repetitionsGiven = std::any_of(arguments.begin(), arguments.end(), [](const char* argument) {
    return std::string_view(argument).starts_with("--benchmark_repetitions");
  });
  if (!repetitionsGiven) arguments.insert(arguments.begin() + 1, {repetitions.data(), aggregatesOnly.data()});
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  try {
    database();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cannot prepare the benchmark database: %s\n", error.what());
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\nStorageService, up to the answer's text, over the direct SQLite C API (goals: execute 1.2, select 2):\n");
  reporter.printRatio("execute/service", "execute/direct");
  reporter.printRatio("select/service", "select/direct");
  std::printf("the select ratio split into writing the JSON text and the rest of the service:\n");
  reporter.printRatio("select/direct_to_text", "select/direct");
  reporter.printRatio("select/service", "select/direct_to_text");
  benchmark::Shutdown();
  return 0;
}
