/*
 * Sends malformed, mistaken and failing storage requests through the argument reader, the router,
 * the dispatcher and its workers, and compares what comes back with the JSON the page would get.
 * The table-driven test does this with `send`, which takes the arguments' text and returns the
 * parsed answer once a worker has replied. The second test leaves the dispatcher out and renders a
 * failed `load` directly, because its service needs a migration list of its own. The first test
 * compares parsed JSON or checks the code and a prefix, the second compares the exact text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>

#include "bridge/answer.h"
#include "bridge/dispatcher.h"
#include "bridge/request_arguments.h"
#include "storage/register.h"
#include "storage/tests/test_support.h"

namespace nubo::storage::testing {
namespace {

// Requests go the whole way the page's do once they reach the host: their arguments' text is
// read, the dispatcher finds the operation and runs it on a worker, and the answer document
// comes back as the page script would parse it.
class BridgeFailures : public ServiceTest {
 protected:
  // The operations have to be registered before the first dispatch. `service_` belongs to the base
  // class, so it already exists when this body runs.
  BridgeFailures() { registerStorageService(router_, service_); }

  // Blocks until the answer has arrived. Text that cannot be read as arguments never reaches the
  // dispatcher: its error is rendered here, in the same document form as a worker's answer.
  Json send(const std::string& operation, const std::string& argsText) {
    auto args = bridge::readRequestArguments(argsText);
    if (!args) return Json::parse(bridge::answerDocument(args.error()));
    // The callback holds this local by reference. That works because `get` below does not return
    // before the callback has set the value.
    std::promise<std::string> answered;
    dispatcher_.dispatch("storage", operation, std::move(*args),
                         [&answered](std::string document) { answered.set_value(std::move(document)); });
    return Json::parse(answered.get_future().get());
  }

  // The order of these members matters: the dispatcher is built from the router and the pool, and
  // being declared last it is also destroyed before them.
  bridge::Router router_;
  bridge::WorkerPool workers_{4};
  // Nothing here needs a main loop: what the dispatcher hands back runs where it is handed.
  bridge::Dispatcher dispatcher_{router_, workers_, [](std::function<void()> task) { task(); },
                                 [](const std::string&, const Json&) {}};
};

TEST_F(BridgeFailures, EachFailureReachesThePageWithItsCodeBesideItsText) {
  ASSERT_TRUE(load());
  // Gives the foreign key case something to violate: the only column must hold the id of a task,
  // and 'none' is not one.
  ASSERT_TRUE(execute("CREATE TABLE child (parent TEXT REFERENCES tasks (id))"));
  struct Case {
    const char* name;
    const char* operation;
    const char* args;
    // Null when the error's end is the JSON parser's own wording; then only the code and the start
    // of the text are checked.
    const char* answer;
  };
  // The constraint cases expect SQLite's extended codes, which are the constraint error 19 plus a
  // multiple of 256: 19 + 5 * 256 = 1299, 19 + 6 * 256 = 1555 and 19 + 3 * 256 = 787. The
  // duplicate key case copies the ids of existing tasks, so it depends on the sample rows that
  // `load` brings; on an empty table it would insert nothing and succeed.
  const Case cases[] = {
      {"arguments that are not an object", "select", R"(["sqlite:nubo.db"])",
       R"({"ok":false,"error":"malformed request: the arguments are not an object","code":"malformedRequest"})"},
      {"arguments that are not JSON", "select", R"({"db":)", nullptr},
      {"an operation storage does not have", "drop", R"({"db":"sqlite:nubo.db"})",
       R"({"ok":false,"error":"unknown host operation storage.drop","code":"unknownCommand"})"},
      {"a missing argument", "load", R"({})",
       R"({"ok":false,"error":"invalid arguments: `db` must be a text","code":"invalidArgument"})"},
      {"a mistyped argument", "execute", R"({"db":"sqlite:nubo.db","query":3})",
       R"({"ok":false,"error":"invalid arguments: `query` must be a text","code":"invalidArgument"})"},
      {"values that are not a list", "select", R"({"db":"sqlite:nubo.db","query":"SELECT 1","values":{}})",
       R"({"ok":false,"error":"invalid arguments: `values` must be a list","code":"invalidArgument"})"},
      {"a name that is no database", "load", R"({"db":"postgres:x"})",
       R"({"ok":false,"error":"invalid connection url: postgres:x","code":"invalidArgument"})"},
      {"a database not loaded", "select", R"({"db":"sqlite:other.db","query":"SELECT 1"})",
       R"({"ok":false,"error":"database sqlite:other.db not loaded","code":"failed"})"},
      {"a NOT NULL constraint", "execute",
       R"json({"db":"sqlite:nubo.db","query":"INSERT INTO tasks (id, position) VALUES ('n', 'a9')"})json",
       R"({"ok":false,"error":"error returned from database: (code: 1299) NOT NULL constraint failed: tasks.title",)"
       R"("code":"sqlite","sqliteCode":1299})"},
      {"a duplicate key", "execute",
       R"({"db":"sqlite:nubo.db","query":"INSERT INTO tasks (id, position, title) SELECT id, 'a9', 'x' FROM tasks"})",
       R"({"ok":false,"error":"error returned from database: (code: 1555) UNIQUE constraint failed: tasks.id",)"
       R"("code":"sqlite","sqliteCode":1555})"},
      {"a foreign key", "execute", R"json({"db":"sqlite:nubo.db","query":"INSERT INTO child VALUES ('none')"})json",
       R"({"ok":false,"error":"error returned from database: (code: 787) FOREIGN KEY constraint failed",)"
       R"("code":"sqlite","sqliteCode":787})"},
      {"SQL that does not parse, in rows written as text", "select", R"({"db":"sqlite:nubo.db","query":"SELEC 1"})",
       R"({"ok":false,"error":"error returned from database: (code: 1) near \"SELEC\": syntax error",)"
       R"("code":"sqlite","sqliteCode":1})"},
      {"a parameter that cannot be bound", "select", R"({"db":"sqlite:nubo.db","query":"SELECT :name"})",
       R"({"ok":false,"error":"encountered unexpected or invalid data: unsupported SQL parameter format: :name",)"
       R"("code":"invalidValue"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json answer = send(c.operation, c.args);
    if (c.answer) {
      // Both sides are parsed, so key order and spacing do not count, but an extra or absent key
      // does, such as a `sqliteCode` on a failure that is not SQLite's.
      EXPECT_EQ(answer, Json::parse(c.answer));
    } else {
      EXPECT_EQ(answer.at("code"), "malformedRequest");
      EXPECT_TRUE(answer.at("error").get<std::string>().starts_with("malformed request: the arguments are not JSON: "));
    }
  }
}

// The step is named in the text alone: `code` and `sqliteCode` stay those of the SQLite error
// underneath.
TEST_F(BridgeFailures, AFailedMigrationKeepsSqlitesCodeUnderItsStep) {
  StorageService failing(folderLookup(folder_.path()));
  // The first statement succeeds and the second names a table that does not exist, so the error
  // comes from the middle of a script.
  failing.addPendingMigrations("sqlite:nubo.db", {{1, "broken", "CREATE TABLE t (a); INSERT INTO missing VALUES (1)"}});
  auto loaded = failing.load(loadArgs("sqlite:nubo.db"));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(bridge::answerDocument(loaded),
            R"({"ok":false,"error":"while executing migration 1: error returned from database: (code: 1) )"
            R"(no such table: missing","code":"sqlite","sqliteCode":1})");
}

}  // namespace
}  // namespace nubo::storage::testing
