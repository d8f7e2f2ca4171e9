/*
 * Builds a test device's database from the migrations, edits it with plain SQL and carries batches
 * between devices. The edit methods end in sql(), which runs the statement on writer_ and then has
 * stampClock() put the test's clock on the captured rows, so setClock() must come before the write
 * it is meant for. publish() takes the resulting batches out of store_, and another replica's
 * receive() hands them to its own store. The readers go through lines(), whose sorted text lets
 * two replicas be compared directly.
 */
#include "sync/tests/support/replica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace nubo::sync::testing {
namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::random_device random;
  // Memory-backed when the machine has it: the tests commit thousands of small transactions,
  // and each would otherwise wait for the disk.
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  // Two random numbers make up the name, because create_directories does not fail on a folder that
  // already exists: a repeated name would silently share that folder with another test.
  path_ = base / ("nubo-sync-" + std::to_string(random()) + std::to_string(random()));
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The overload with an error code reports a failed removal instead of throwing, and an exception
  // leaving a destructor would end the test program.
  fs::remove_all(path_, ignored);
}

void createDatabase(const fs::path& file) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  db::Connection connection(raw);
  // The journal mode is stored in the file, so the connections opened later use it too. It lets
  // one connection read while the other writes, which a Replica needs with its writer and its
  // store on the same file.
  ASSERT_TRUE(db::exec(raw, "PRAGMA journal_mode = WAL"));
  std::vector<fs::path> migrations;
  for (const auto& entry : fs::directory_iterator(NUBO_MIGRATIONS_DIR)) migrations.push_back(entry.path());
  // A directory is listed in no particular order, and a migration may build on an earlier one. The
  // sort is by text, so numbers in file names need leading zeros: "0002" comes before "0010", but
  // "10" would come before "2".
  std::sort(migrations.begin(), migrations.end());
  for (const auto& migration : migrations) {
    std::ifstream in(migration);
    std::stringstream text;
    text << in.rdbuf();
    auto done = db::exec(raw, text.str());
    // A failed migration ends the function here, so later ones never run on a half-built schema.
    ASSERT_TRUE(done) << migration << ": " << done.error().text;
  }
}

Replica::Replica(const fs::path& folder, const std::string& deviceId, bool keepSampleTasks)
    : file_(folder / (deviceId + ".db")), deviceId_(deviceId) {
  createDatabase(file_);
  auto writer = db::open(file_.string());
  EXPECT_TRUE(writer);
  writer_ = std::move(*writer);
  if (!keepSampleTasks) {
    // Goes straight to db::exec, so stampClock() does not run for this deletion, and it happens
    // before the store is opened.
    EXPECT_TRUE(db::exec(writer_.get(), "DELETE FROM tasks"));
  }
  // The first callback holds the address of this Replica, so the object must not be moved while
  // the store lives. store_ is declared last and therefore destroyed first, while applied_ still
  // exists. The fixed time of 1 lies below the starting clock_ of 1000, so edits under the default
  // clock are stamped later than the snapshot.
  auto store = SqliteChangeStore::open(
      file_.string(), [this](const AppliedChanges& changes) { applied_.push_back(changes); },
      [deviceId] { return deviceId; }, [] { return std::int64_t{1}; });
  EXPECT_TRUE(store) << (store ? "" : store.error().text);
  store_ = std::move(*store);
}

void Replica::sql(const std::string& statement) {
  auto done = db::exec(writer_.get(), statement);
  ASSERT_TRUE(done) << statement << ": " << done.error().text;
  stampClock();
}

// Overwrites the capture time of the rows added since the last call, then remembers the highest
// seq. If the first write captures seq 1 to 3 at clock 1000, stampedUpTo_ becomes 3; after
// setClock(5000), a write captured as seq 4 gets 5000 and the first three keep 1000.
void Replica::stampClock() {
  // Only the writes just made: earlier ones keep the clock they were made at.
  ASSERT_TRUE(db::exec(writer_.get(), "UPDATE sync_captured SET captured_at = " + std::to_string(clock_) +
                                          " WHERE seq > " + std::to_string(stampedUpTo_)));
  // With no captured rows, ifnull turns the NULL that max() gives into 0, which stoll can read.
  stampedUpTo_ = std::stoll(value("SELECT ifnull(max(seq), 0) FROM sync_captured").value_or("0"));
}

namespace {

// Writes a value as an SQL literal. A missing value becomes NULL without quotes, an empty string
// becomes '' and stays distinct from it, and a quote inside is doubled: O'Brien becomes
// 'O''Brien'.
std::string sqlText(const std::optional<std::string>& text) {
  if (!text) return "NULL";
  std::string out = "'";
  for (char c : *text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// The position is stored as given, without a check. The fixed times make the same call on two
// replicas write identical rows, so a comparison of tasks() shows real differences only.
void Replica::addTask(const std::string& id, const std::optional<std::string>& parent, const std::string& position,
                      const std::string& title) {
  sql("INSERT INTO tasks (id, parent_id, position, title, done_at, today, created_at, updated_at) VALUES (" +
      sqlText(id) + ", " + sqlText(parent) + ", " + sqlText(position) + ", " + sqlText(title) +
      ", NULL, 0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')");
}

void Replica::retitle(const std::string& id, const std::string& title) {
  sql("UPDATE tasks SET title = " + sqlText(title) + " WHERE id = " + sqlText(id));
}

void Replica::setToday(const std::string& id, bool today) {
  sql("UPDATE tasks SET today = " + std::string(today ? "1" : "0") + " WHERE id = " + sqlText(id));
}

void Replica::setDone(const std::string& id, const std::optional<std::string>& doneAt) {
  sql("UPDATE tasks SET done_at = " + sqlText(doneAt) + " WHERE id = " + sqlText(id));
}

// Sets parent and position in one statement, so the triggers never see the task under its new
// parent with its old key. Without a parent the task moves to the top level.
void Replica::move(const std::string& id, const std::optional<std::string>& parent, const std::string& position) {
  sql("UPDATE tasks SET parent_id = " + sqlText(parent) + ", position = " + sqlText(position) + " WHERE id = " + sqlText(id));
}

void Replica::deleteSubtree(const std::string& id) {
  // The page deletes a block row by row, the task and each of its descendants.
  sql("WITH RECURSIVE block(id) AS (SELECT " + sqlText(id) +
      " UNION SELECT tasks.id FROM tasks JOIN block ON tasks.parent_id = block.id) "
      "DELETE FROM tasks WHERE id IN block");
}

void Replica::addRun(const std::string& id, const std::optional<std::string>& taskId, double elapsed) {
  std::ostringstream statement;
  // 17 significant digits are enough to bring a double back unchanged from text. The stream's
  // default of 6 would store 1234.5678 as 1234.57.
  statement.precision(17);
  statement << "INSERT INTO task_histories (id, task_id, status, target_time, elapsed_time, title_snapshot, "
               "ancestor_titles_snapshot, created_at, updated_at) VALUES ("
            << sqlText(id) << ", " << sqlText(taskId) << ", 'done', 1500, " << elapsed
            << ", 'run', '[]', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')";
  sql(statement.str());
}

void Replica::correctRun(const std::string& id, double elapsed) {
  std::ostringstream statement;
  statement.precision(17);
  statement << "UPDATE task_histories SET elapsed_time = " << elapsed << " WHERE id = " << sqlText(id);
  sql(statement.str());
}

void Replica::deleteRun(const std::string& id) { sql("DELETE FROM task_histories WHERE id = " + sqlText(id)); }

std::vector<Published> Replica::publish() {
  std::vector<Published> out;
  for (;;) {
    auto next = store_->nextOutgoing();
    EXPECT_TRUE(next) << (next ? "" : next.error().text);
    // An error and an empty answer both end the loop, but the error has already failed the test
    // above.
    if (!next || !*next) break;
    out.push_back(Published{deviceId_, (*next)->number, (*next)->bytes});
    // Marked before the next batch is asked for, so the loop moves on and a later publish() does
    // not hand this one out again.
    EXPECT_TRUE(store_->markPublished((*next)->number));
  }
  return out;
}

std::expected<void, StoreError> Replica::receive(const Published& batch) {
  return store_->applyRemote(batch.device, batch.number, batch.bytes);
}

std::vector<std::string> Replica::lines(const std::string& query) const {
  std::vector<std::string> out;
  auto collect = [](void* target, int count, char** values, char**) {
    std::string line;
    // Columns are joined with "|" and a null pointer becomes the word NULL. Queries that must tell
    // NULL from the text 'NULL', or 1 from '1', wrap their columns in quote().
    for (int i = 0; i < count; ++i) line += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
    static_cast<std::vector<std::string>*>(target)->push_back(line);
    return 0;
  };
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(writer_.get(), query.c_str(), collect, &out, &error), SQLITE_OK) << query << ": " << (error ? error : "");
  sqlite3_free(error);
  // Row order may differ between databases with equal content. The sort is by text, so "10" comes
  // before "9".
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Replica::tasks() const {
  return lines("SELECT quote(id), quote(parent_id), quote(position), quote(title), quote(done_at), quote(today), "
               "quote(created_at), quote(updated_at) FROM tasks");
}

std::vector<std::string> Replica::runs() const {
  return lines("SELECT quote(id), quote(task_id), quote(status), quote(target_time), quote(elapsed_time), "
               "quote(title_snapshot), quote(ancestor_titles_snapshot), quote(created_at), quote(updated_at) "
               "FROM task_histories");
}

std::vector<std::string> Replica::conflicts() const {
  return lines("SELECT kind, row_id, field, quote(value), hlc, device FROM sync_conflicts");
}

std::vector<std::string> Replica::openConflicts() const {
  return lines("SELECT kind, row_id, field, quote(value), hlc, device FROM sync_open_conflicts");
}

// Meant for queries with one row: with more, it answers the first in text order, not the first the
// query found.
std::optional<std::string> Replica::value(const std::string& query) const {
  auto all = lines(query);
  if (all.empty()) return std::nullopt;
  return all.front();
}

std::map<std::string, std::pair<std::string, std::string>> Replica::tree() const {
  std::map<std::string, std::pair<std::string, std::string>> out;
  // Cuts each line at its first two bars, so ids must not contain one. "t1|p|a0" gives parent "p"
  // and position "a0"; "t1||a0" gives an empty parent, a top-level task.
  for (const auto& line : lines("SELECT id, ifnull(parent_id, ''), position FROM tasks")) {
    auto first = line.find('|');
    auto second = line.find('|', first + 1);
    out[line.substr(0, first)] = {line.substr(first + 1, second - first - 1), line.substr(second + 1)};
  }
  return out;
}

std::vector<std::string> Replica::children(const std::optional<std::string>& parent) const {
  // In the order the page shows them: by key (which the merge keeps distinct).
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const auto& [id, place] : tree()) {
    if (place.first == parent.value_or("")) keyed.emplace_back(place.second, id);
  }
  // Compares keys byte by byte, where capitals come before small letters: "Zz" sorts before "a0".
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> out;
  for (auto& [key, id] : keyed) out.push_back(id);
  return out;
}

}  // namespace nubo::sync::testing
