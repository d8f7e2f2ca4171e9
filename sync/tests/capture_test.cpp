// Capturing this device's writes, sealing them into batches, and the store's answers to other
// devices' batches, on real database files.
#include <gtest/gtest.h>

#include <set>

#include "sync/log/batch.h"
#include "sync/tests/support/replica.h"

namespace nubo::sync::testing {
namespace {

// The fields (kind, row, field) a batch writes, as "kind:row:field=value" texts.
std::vector<std::string> fieldsOf(const Published& published) {
  // Kind 0 is a task and 1 a run, so a title reads "0:t:3=on". Doubles print with six decimals and
  // integers with none, which lets a test see which of the two types a batch carried.
  auto batch = decode(published.bytes);
  EXPECT_TRUE(batch) << batch.error().text;
  std::vector<std::string> out;
  for (const auto& row : batch->rows) {
    for (const auto& write : row.fields) {
      std::string value = std::holds_alternative<std::string>(write.value)   ? std::get<std::string>(write.value)
                          : std::holds_alternative<std::int64_t>(write.value) ? std::to_string(std::get<std::int64_t>(write.value))
                          : std::holds_alternative<double>(write.value)       ? std::to_string(std::get<double>(write.value))
                                                                              : "null";
      out.push_back(std::to_string(static_cast<int>(row.kind)) + ":" + row.id + ":" + std::to_string(write.field) + "=" + value);
    }
  }
  return out;
}

// Keeps the order of the batches and of the rows in them, since callers compare the whole list.
std::vector<std::string> allFields(const std::vector<Published>& batches) {
  std::vector<std::string> out;
  for (const auto& batch : batches) {
    auto fields = fieldsOf(batch);
    out.insert(out.end(), fields.begin(), fields.end());
  }
  return out;
}

// googletest builds a new fixture for each test, so each gets its own folder and no database is
// shared between tests.
class Capture : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(Capture, NothingIsRecordedBeforeSyncStartsThenEveryExistingRowIsTheFirstBatch) {
  createDatabase(folder_.path() / "nubo.db");
  auto writer = db::open((folder_.path() / "nubo.db").string());
  ASSERT_TRUE(writer);
  // Changes a row while sync has never been opened; the edit itself must leave no trace, yet its
  // result must show up in the first batch.
  ASSERT_TRUE(db::exec(writer->get(), "UPDATE tasks SET title = 'before sync' WHERE position = 'a0' AND parent_id IS NULL"));
  // More rows than one step of the snapshot records.
  ASSERT_TRUE(db::exec(writer->get(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                                      "INSERT INTO task_histories (id, status, target_time, elapsed_time, title_snapshot) "
                                      "SELECT 'run-' || i, 'pomodoro_work', 1500, 1500, '' FROM n"));
  // sync_captured is where writes are noted. It has to be empty here, or the edit and the 2500
  // inserts would be recorded twice: once as captured writes and again when the first open records
  // the existing rows.
  auto count = db::Statement::prepare(writer->get(), "SELECT count(*) FROM sync_captured");
  ASSERT_TRUE(count && count->step().value_or(false));
  EXPECT_EQ(count->integer(0), 0);

  auto store = SqliteChangeStore::open((folder_.path() / "nubo.db").string());
  ASSERT_TRUE(store) << store.error().text;
  EXPECT_EQ((*store)->deviceId().size(), 32u);
  EXPECT_TRUE(isDeviceId((*store)->deviceId()));
  auto first = (*store)->nextOutgoing();
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->number, 1u);
  auto fields = fieldsOf(Published{"", 1, (*first)->bytes});
  EXPECT_EQ(std::count_if(fields.begin(), fields.end(), [](const auto& f) { return f.starts_with("0:"); }), 3 * 8)
      << "three sample tasks, existence and seven columns each";
  // The first open reads rows as they stand at that moment, so the batch carries the edited title.
  EXPECT_NE(std::find(fields.begin(), fields.end(), "0:249727cd-d71e-4c69-8359-a9d0226f6a76:3=before sync"), fields.end());
  std::set<std::string> runs;
  std::vector<std::vector<std::uint8_t>> sealed{(*first)->bytes};
  // Drains the store: read the newest batch, mark it published, ask for the next. Marking has to
  // come before asking, because an unpublished batch is handed out again and the loop would never
  // reach its end.
  for (std::uint64_t number = 1;; ++number) {
    for (const auto& field : fieldsOf(Published{"", number, sealed.back()})) {
      // Cuts a field text down to its row: in "1:run-17:0=1" the search from index 2 finds the
      // colon at 8, leaving "1:run-17". The set then holds one entry per run, however many fields
      // each run has.
      if (field.starts_with("1:")) runs.insert(field.substr(0, field.find(':', 2)));
    }
    ASSERT_TRUE((*store)->markPublished(number));
    auto next = (*store)->nextOutgoing();
    ASSERT_TRUE(next);
    if (!*next) break;
    sealed.push_back((*next)->bytes);
  }
  EXPECT_EQ(runs.size(), 2500u) << "every run once, across the snapshot's steps";
  EXPECT_EQ(sealed.size(), 2u) << "2,003 rows make two batches";

  // The id survives reopening, and nothing is recorded twice.
  std::string id = (*store)->deviceId();
  // This resets the unique_ptr inside the expected, destroying the first store before the file is
  // opened again. The id was copied out just above because the store is gone afterwards.
  store->reset();
  auto reopened = SqliteChangeStore::open((folder_.path() / "nubo.db").string());
  ASSERT_TRUE(reopened);
  EXPECT_EQ((*reopened)->deviceId(), id);
  EXPECT_EQ((*reopened)->nextOutgoing().value(), std::nullopt);
}

TEST_F(Capture, EveryWritePathIsRecordedFieldByField) {
  Replica a(folder_.path(), "aa");
  // Starts from nothing pending, so the first step's batch holds that step's writes alone.
  ASSERT_EQ(a.publish().size(), 0u);
  struct Step {
    const char* name;
    std::string sql;
    std::vector<std::string> fields;  // what the next batch carries
  };
  // The steps build on each other, so their order matters. An update of a row carries its
  // existence (field 0) along with the changed columns, while a delete carries existence 0 alone.
  // The undo step rewrites the whole row, but only title and today differ from what was last sent,
  // so only they go out. The corrected time shows as 30, not 30.000000, because it travelled as an
  // integer.
  const Step steps[] = {
      {"the page adds a task",
       "INSERT INTO tasks (id, parent_id, position, title, done_at, today, created_at, updated_at) VALUES "
       "('t', NULL, 'a0', 'one', NULL, 0, 'c', 'u')",
       {"0:t:0=1", "0:t:1=null", "0:t:2=a0", "0:t:3=one", "0:t:4=null", "0:t:5=0", "0:t:6=c", "0:t:7=u"}},
      {"typing: only the last title goes out", "UPDATE tasks SET title = 'o' WHERE id = 't'; UPDATE tasks SET title = 'on' WHERE id = 't'",
       {"0:t:0=1", "0:t:3=on"}},
      {"an update that changes nothing", "UPDATE tasks SET title = 'on', today = 0 WHERE id = 't'", {}},
      {"undo writes the whole row back", "INSERT OR REPLACE INTO tasks (id, parent_id, position, title, done_at, today, "
       "created_at, updated_at) VALUES ('t', NULL, 'a0', 'one', NULL, 1, 'c', 'u')",
       {"0:t:0=1", "0:t:3=one", "0:t:5=1"}},
      {"a run is added", "INSERT INTO task_histories (id, task_id, status, target_time, elapsed_time, title_snapshot) "
       "VALUES ('r', 't', 'done', 60, 59.5, 'one')",
       {"1:r:0=1", "1:r:1=t", "1:r:2=done", "1:r:3=60", "1:r:4=59.500000", "1:r:5=one", "1:r:6=[]", "1:r:7=", "1:r:8="}},
      {"a run is corrected", "UPDATE task_histories SET elapsed_time = 30 WHERE id = 'r'", {"1:r:0=1", "1:r:4=30"}},
      {"deleting rows", "DELETE FROM task_histories; DELETE FROM tasks", {"0:t:0=0", "1:r:0=0"}},
      {"added and deleted before a sync", "INSERT INTO tasks (id, position, title) VALUES ('gone', 'a1', 'x'); "
       "DELETE FROM tasks WHERE id = 'gone'", {"0:gone:0=0"}},
  };
  for (const auto& step : steps) {
    a.sql(step.sql);
    // publish empties what is pending, so nothing from this step leaks into the next comparison.
    auto fields = allFields(a.publish());
    // created_at/updated_at of a run are the database's defaults: compare their presence only.
    for (auto& field : fields) {
      // "1:r:7=" is six characters long, so the resize keeps the field's name and drops its value.
      if (field.starts_with("1:r:7=") || field.starts_with("1:r:8=")) field.resize(6);
    }
    EXPECT_EQ(fields, step.fields) << step.name;
  }
}

TEST_F(Capture, ASealedBatchNeverChangesAndNumbersOnlyGrow) {
  Replica a(folder_.path(), "aa");
  a.addTask("t", std::nullopt, "a0", "first");
  // Asking for the batch seals it; it stays the answer until it is marked published.
  auto sealed = a.store().nextOutgoing().value();
  ASSERT_TRUE(sealed);
  a.retitle("t", "second");
  // A batch may already have been uploaded when the program stops, so the same number must keep
  // the same bytes.
  EXPECT_EQ(a.store().nextOutgoing().value()->bytes, sealed->bytes) << "the later edit waits for the next batch";
  ASSERT_TRUE(a.store().markPublished(sealed->number));
  auto next = a.store().nextOutgoing().value();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->number, sealed->number + 1);
  // Only the later title is left for the second batch, which shows that the edit was neither lost
  // nor merged into the first.
  EXPECT_EQ(allFields({Published{"", next->number, next->bytes}}), (std::vector<std::string>{"0:t:0=1", "0:t:3=second"}));
}

TEST_F(Capture, RemoteBatchesApplyOnceInOrderAndAreNotSentBack) {
  Replica a(folder_.path(), "aa");
  Replica b(folder_.path(), "bb");
  a.addTask("t", std::nullopt, "a0", "first");
  a.addRun("r", "t", 10);
  auto one = a.publish();
  a.retitle("t", "second");
  auto two = a.publish();
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(two.size(), 1u);

  // Batch 2 holds only a retitle of a row that batch 1 creates, so it is refused until batch 1 has
  // been applied.
  auto early = b.receive(two[0]);
  ASSERT_FALSE(early);
  EXPECT_NE(early.error().text.find("arrived before batch 1"), std::string::npos) << early.error().text;
  EXPECT_TRUE(b.tasks().empty());

  ASSERT_TRUE(b.receive(one[0]));
  ASSERT_TRUE(b.receive(two[0]));
  // The repeated batch must not put the first title back either, which the comparison with device
  // A below would reveal.
  ASSERT_TRUE(b.receive(one[0])) << "a batch delivered again is no error";
  EXPECT_EQ(b.tasks(), a.tasks());
  EXPECT_EQ(b.runs(), a.runs());
  EXPECT_EQ(b.store().appliedUpTo().value(), (std::map<std::string, std::uint64_t>{{"aa", 2}}));
  // Applying writes to the same tables that local edits do. If those writes counted as local, two
  // devices would send each change back and forth.
  EXPECT_TRUE(b.publish().empty()) << "what was applied is not this device's change";

  // The shell learns which rows to read again.
  ASSERT_EQ(b.applied().size(), 2u);
  EXPECT_EQ(b.applied()[0].taskIds, std::set<std::string>{"t"});
  EXPECT_EQ(b.applied()[0].runIds, std::set<std::string>{"r"});
  EXPECT_EQ(b.applied()[1].taskIds, std::set<std::string>{"t"});
  EXPECT_TRUE(b.applied()[1].runIds.empty());
}

TEST_F(Capture, ABadBatchIsRefusedAndChangesNothing) {
  Replica a(folder_.path(), "aa");
  Replica b(folder_.path(), "bb");
  a.addTask("t", std::nullopt, "a0", "first");
  auto batch = a.publish().at(0);
  // A local row gives the refused batches something they could have damaged.
  b.addTask("mine", std::nullopt, "a0", "local");

  auto damaged = batch;
  damaged.bytes.pop_back();
  auto refused = b.receive(damaged);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text.find("damaged"), std::string::npos) << refused.error().text;
  // These two calls pass intact bytes, so the device id is the only reason left to refuse them.
  EXPECT_FALSE(b.store().applyRemote("bb", 1, batch.bytes)) << "its own id";
  EXPECT_FALSE(b.store().applyRemote("../x", 1, batch.bytes)) << "not a device id";
  // A refusal must not move the progress mark: if batch 1 counted as applied, the intact copy
  // would be skipped as a repeat.
  EXPECT_TRUE(b.store().appliedUpTo().value().empty());
  EXPECT_EQ(b.tasks().size(), 1u);
  EXPECT_TRUE(b.applied().empty());
  ASSERT_TRUE(b.receive(batch)) << "the intact batch still applies";
  EXPECT_EQ(b.tasks().size(), 2u);
}

}  // namespace
}  // namespace nubo::sync::testing
