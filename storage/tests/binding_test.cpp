/*
 * Checks how JSON values reach SQL parameters and how column values come back as JSON, going
 * through the storage service and not the binder directly. The fixture loads the database and adds
 * a scratch table before each test; the tests then write with execute and read back with select.
 * Most behaviour is listed in case tables, with a trace naming the case that failed. Some tables
 * are run in order against the same rows, so their cases are not independent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "storage/tests/test_support.h"

namespace nubo::storage::testing {
namespace {

class StorageBinding : public ServiceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load());
    // The declared types matter: `i` and `t` convert what is bound to them where SQLite's affinity
    // rules allow, while `n` has no type and keeps the storage class exactly as bound.
    ASSERT_TRUE(execute("CREATE TABLE probe (i INTEGER, t TEXT, r REAL, b BLOB, n)"));
  }

  // The value stored by binding `value` into `column` of a new row, and its storage class.
  std::pair<Json, std::string> storeAndReadBack(const std::string& column, const Json& value) {
    // Emptying the table first means row 0 of the later select is the row just inserted.
    EXPECT_TRUE(execute("DELETE FROM probe"));
    // The column name is joined into the text because SQL parameters can stand for values but not
    // for identifiers.
    auto inserted = execute("INSERT INTO probe (" + column + ") VALUES ($1)", Json::array({value}));
    // The error text is returned in place of the storage class, so the caller's failed comparison
    // prints the reason.
    if (!inserted) return {nullptr, inserted.error().text};
    auto rows = select("SELECT " + column + " AS v, typeof(" + column + ") AS t FROM probe");
    if (!rows) return {nullptr, rows.error().text};
    return {(*rows)[0]["v"], (*rows)[0]["t"].get<std::string>()};
  }
};

TEST_F(StorageBinding, ElapsedTimeKeepsFractionsAndWholeNumbers) {
  // The values follow the insert's column order, so index 3 is elapsed_time and index 4 is
  // target_time.
  const Json history = {"h1", nullptr, "done", 1500, 1500, "title", "[]"};
  const std::string insert =
      "INSERT INTO task_histories (id, task_id, status, elapsed_time, target_time, title_snapshot, "
      "ancestor_titles_snapshot) VALUES ($1, $2, $3, $4, $5, $6, $7)";
  for (const Json& elapsed : {Json(12.345), Json(1500)}) {
    SCOPED_TRACE(elapsed.dump());
    Json values = history;
    values[3] = elapsed;
    ASSERT_TRUE(execute("DELETE FROM task_histories"));
    auto inserted = execute(insert, values);
    ASSERT_TRUE(inserted) << inserted.error().text;
    auto rows = select("SELECT elapsed_time, typeof(elapsed_time) AS kind FROM task_histories");
    ASSERT_TRUE(rows) << rows.error().text;
    // Compares dumped text because Json equality treats 1500 and 1500.0 as equal, which would hide
    // a whole number coming back as a real.
    EXPECT_EQ((*rows)[0]["elapsed_time"].dump(), elapsed.dump());
    EXPECT_EQ((*rows)[0]["kind"], elapsed.is_number_integer() ? "integer" : "real");
  }
}

// One binding case: `value` goes into `column`, then `stored` and the typeof() name are expected
// back. The class is checked separately because 7 and 7.0 compare equal as Json.
struct StoredCase {
  const char* column;
  Json value;
  Json stored;
  const char* storageClass;
};

TEST_F(StorageBinding, ValuesAreBoundByTheirJsonType) {
  // Numbers show the binding and the affinity apart: 7 in the untyped `n` is stored as real, while
  // -3 in `i` ends as integer because the column converts it. 2.5 has no exact integer form, so it
  // stays real even in `i`. Booleans, arrays and objects are stored as JSON text, and NaN becomes
  // NULL.
  const StoredCase cases[] = {
      {"i", 1.0, 1, "integer"},
      {"i", -3, -3, "integer"},
      {"i", 2.5, 2.5, "real"},
      {"t", 1.0, "1.0", "text"},
      {"n", 7, 7.0, "real"},
      {"n", "text", "text", "text"},
      {"n", nullptr, nullptr, "null"},
      {"n", true, "true", "text"},
      {"n", false, "false", "text"},
      {"n", Json::parse(R"([1,"a",null])"), R"([1,"a",null])", "text"},
      {"n", Json::parse(R"({"k": [true]})"), R"({"k":[true]})", "text"},
      {"n", std::numeric_limits<double>::quiet_NaN(), nullptr, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.value.dump());
    auto [stored, storageClass] = storeAndReadBack(c.column, c.value);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(storageClass, c.storageClass);
  }
}

// In these initializers nlohmann reads a brace list of pairs that start with a string as an
// object, and other lists as arrays. So `values` becomes an array and `row` an object.
struct ParameterCase {
  const char* query;
  Json values;
  Json row;
};

TEST_F(StorageBinding, ParametersTakeValuesByNumber) {
  // SQLite would give a bare ? the slot after the highest one used so far, but the service counts
  // bare ones on their own. In `SELECT $2 AS b, ? AS a` the ? therefore takes the first value, not
  // a third.
  const ParameterCase cases[] = {
      {"SELECT $2 AS b, $1 AS a", {"first", "second"}, {{"b", "second"}, {"a", "first"}}},
      {"SELECT $1 AS a, $1 AS again", {"x"}, {{"a", "x"}, {"again", "x"}}},
      {"SELECT ?2 AS b, ?1 AS a", {"first", "second"}, {{"b", "second"}, {"a", "first"}}},
      {"SELECT ? AS a, ? AS b", {"first", "second"}, {{"a", "first"}, {"b", "second"}}},
      {"SELECT $2 AS b, ? AS a", {"first", "second"}, {{"b", "second"}, {"a", "first"}}},
      {"SELECT $1 AS a, $2 AS b", {"only"}, {{"a", "only"}, {"b", nullptr}}},
      // Binding stops at the first parameter past the end: $1, numbered after $2, stays NULL too.
      {"SELECT $2 AS b, $1 AS a", {"only"}, {{"b", nullptr}, {"a", nullptr}}},
      {"SELECT $1 AS a", {"used", "unused"}, {{"a", "used"}}},
      // A bare ? after ?3 sits in slot 4, and slots 1 and 2 hold nothing: it still takes the first value.
      {"SELECT ?3 AS c, ? AS a", {"first", "second", "third"}, {{"c", "third"}, {"a", "first"}}},
      {"SELECT ? AS a, ?3 AS c, ? AS b", {"first", "second", "third"}, {{"a", "first"}, {"c", "third"}, {"b", "second"}}},
      {"SELECT ?2 AS b, $1 AS a, ? AS c", {"first", "second", "third"}, {{"b", "second"}, {"a", "first"}, {"c", "first"}}},
      // ?1 names the first bare ?'s slot; that ? still counts, so the next bare ? takes the second value.
      {"SELECT ? AS a, ?1 AS b, ? AS c", {"first", "second"}, {{"a", "first"}, {"b", "first"}, {"c", "second"}}},
      // Leading zeros count for nothing, however many.
      {"SELECT ?0000000000002 AS b, ? AS a", {"first", "second"}, {{"b", "second"}, {"a", "first"}}},
      // What looks like a parameter inside literals, quoted names and comments is none.
      {"SELECT '?' AS \"?\", NULL AS [x?1], ?2 AS b, -- ?\n ? /* ? */ AS a", {"first", "second"},
       {{"?", "?"}, {"x?1", nullptr}, {"b", "second"}, {"a", "first"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto rows = select(c.query, c.values);
    ASSERT_TRUE(rows) << rows.error().text;
    EXPECT_EQ(*rows, Json::array({c.row}));
  }
}

// The count of bare parameters is not reset at the semicolon: the second insert takes "two". The
// answered row count likewise adds up both statements, 1 + 1 = 2.
TEST_F(StorageBinding, BareParametersCountOnAcrossStatementsOfOneText) {
  auto done = execute("INSERT INTO probe (t) VALUES (?); INSERT INTO probe (t) VALUES (?)", {"one", "two"});
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ((*done)[0], 2);
  EXPECT_EQ(*select("SELECT t FROM probe ORDER BY rowid"), Json::parse(R"([{"t":"one"},{"t":"two"}])"));
}

TEST_F(StorageBinding, MissingValueLeavesParameterNullForTheConstraint) {
  // Two values for three parameters: $3 stays NULL, so the refusal comes from SQLite's constraint
  // and not from an argument count check. The code is the extended one, 1299 = 5 * 256 + 19, where
  // 19 alone would only say that some constraint failed.
  auto inserted = execute("INSERT INTO tasks (id, position, title) VALUES ($1, $2, $3)", {"t1", "a0"});
  ASSERT_FALSE(inserted);
  EXPECT_EQ(inserted.error().text, "error returned from database: (code: 1299) NOT NULL constraint failed: tasks.title");
  // The refused insert must leave no row behind.
  EXPECT_EQ(*select("SELECT count(*) AS n FROM tasks WHERE id = 't1'"), Json::parse(R"([{"n":0}])"));
}

TEST_F(StorageBinding, ParametersOfOtherFormsAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT :name", "encountered unexpected or invalid data: unsupported SQL parameter format: :name"},
      {"SELECT @name", "encountered unexpected or invalid data: unsupported SQL parameter format: @name"},
      {"SELECT $abc",
       "encountered unexpected or invalid data: parameters with non-integer names are not currently supported: abc"},
      {"SELECT $1, $x1",
       "encountered unexpected or invalid data: parameters with non-integer names are not currently "
       "supported: x1"},
  };
  for (const auto& [query, error] : cases) {
    SCOPED_TRACE(query);
    // Both entry points must refuse with the same text. Two values are supplied, so a shortage of
    // values cannot be the cause.
    for (const auto& reply : {select(query, {1, 2}), execute(query, {1, 2})}) {
      ASSERT_FALSE(reply);
      EXPECT_EQ(reply.error().text, error);
    }
  }
}

// The rows' text is written straight from the columns; it must read exactly as nlohmann's dump
// of the value that the storage class gives, which is what the page received before.
TEST_F(StorageBinding, RowValuesFollowTheStorageClassOfEachValue) {
  // Infinities and text that is not valid UTF-8 have no JSON form and are expected as null, while
  // blobs become arrays of byte numbers: X'00FF10' gives [0,255,16]. The integer cases include
  // both ends of the 64-bit range.
  const std::pair<const char*, Json> cases[] = {
      {"SELECT NULL AS v", nullptr},
      {"SELECT 9223372036854775807 AS v", std::numeric_limits<std::int64_t>::max()},
      {"SELECT -9223372036854775808 AS v", std::numeric_limits<std::int64_t>::min()},
      {"SELECT 0 AS v", 0},
      {"SELECT 2.5 AS v", 2.5},
      {"SELECT 1.0 AS v", 1.0},
      {"SELECT -0.0 AS v", -0.0},
      {"SELECT 0.1 + 0.2 AS v", 0.1 + 0.2},
      {"SELECT 1e300 AS v", 1e300},
      {"SELECT 1.5e-7 AS v", 1.5e-7},
      {"SELECT 123456789.0 AS v", 123456789.0},
      {"SELECT 1234.5 AS v", 1234.5},
      {"SELECT 9e999 AS v", nullptr},
      {"SELECT -9e999 AS v", nullptr},
      {"SELECT '' AS v", ""},
      {"SELECT '日本語' AS v", "日本語"},
      {"SELECT 'say \"hi\" \\ / ' || char(10, 9, 13, 8, 12, 1, 31, 127, 8232) AS v",
       "say \"hi\" \\ / \n\t\r\b\f\x01\x1f\x7f\u2028"},
      {"SELECT '😀 é' AS v", "😀 é"},
      {"SELECT CAST(X'C3A9' AS TEXT) AS v", "é"},
      {"SELECT CAST(X'FF61' AS TEXT) AS v", nullptr},
      {"SELECT CAST(X'EDA080' AS TEXT) AS v", nullptr},  // a surrogate
      {"SELECT CAST(X'F09F98' AS TEXT) AS v", nullptr},  // cut short
      {"SELECT X'00FF10' AS v", Json::array({0, 255, 16})},
      {"SELECT X'' AS v", Json::array()},
  };
  for (const auto& [query, expected] : cases) {
    SCOPED_TRACE(query);
    // Takes the raw text, since parsing it first would hide differences such as 1 against 1.0 or
    // another way of escaping.
    auto rows = selectText(service_, statementArgs("sqlite:nubo.db", query));
    ASSERT_TRUE(rows) << rows.error().text;
    EXPECT_EQ(*rows, R"([{"v":)" + expected.dump() + "}]");
  }
}

TEST_F(StorageBinding, IntegerOneStaysANumber) {
  // The test inserts no task of its own, so it relies on the loaded database holding a top-level
  // task at position a1.
  ASSERT_TRUE(execute("UPDATE tasks SET today = 1 WHERE position = 'a1' AND parent_id IS NULL"));
  auto rows = select("SELECT today FROM tasks WHERE today = 1");
  ASSERT_TRUE(rows);
  EXPECT_EQ((*rows)[0]["today"].dump(), "1");
}

TEST_F(StorageBinding, RepeatedColumnNameHoldsTheLaterValue) {
  auto rows = select("SELECT 1 AS a, 2 AS b, 3 AS a");
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, Json::parse(R"([{"a":3,"b":2}])"));
}

// Checks key order through the dumped text. A repeated name keeps the place of its first column
// but the value of its last, so zeta comes first and holds 4.
TEST_F(StorageBinding, RowKeysFollowTheResultColumns) {
  auto rows = select("SELECT 1 AS zeta, 2 AS alpha, 3 AS mid, 4 AS zeta");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->dump(), R"([{"zeta":4,"alpha":2,"mid":3}])");
}

TEST_F(StorageBinding, CountsAnswerWhatTheStatementsChanged) {
  ASSERT_TRUE(execute("INSERT INTO probe (i) VALUES (1), (2), (3)"));
  // The cases run in order on the three rows above. The third updates 3 rows and deletes 1, giving
  // 4; that leaves 2 rows for the fourth, whose CREATE and SELECT add nothing to its 2 updates.
  // Reordering the cases changes the expected counts.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"UPDATE probe SET t = 'x' WHERE i = 99", 0},
      {"UPDATE probe SET t = 'x' WHERE i >= 2", 2},
      {"UPDATE probe SET t = 'y'; DELETE FROM probe WHERE i = 1", 4},
      // A statement that changes no rows does not repeat the count of the one before it.
      {"UPDATE probe SET t = 'z'; CREATE TABLE other (x); SELECT * FROM probe", 2},
  };
  for (const auto& [query, rowsAffected] : cases) {
    SCOPED_TRACE(query);
    auto done = execute(query);
    ASSERT_TRUE(done) << done.error().text;
    EXPECT_EQ((*done)[0], rowsAffected);
  }
  auto inserted = execute("INSERT INTO probe (i) VALUES (10)");
  ASSERT_TRUE(inserted);
  // Element 1 is the last insert id. Rows 2 and 3 remain by now, so the new row gets rowid 4, the
  // highest in the table.
  EXPECT_EQ((*inserted)[1], (*select("SELECT max(rowid) AS id FROM probe"))[0]["id"]);
  // A select that matches nothing answers an empty array, not null.
  EXPECT_EQ(*select("SELECT * FROM probe WHERE i = 99"), Json::array());
}

}  // namespace
}  // namespace nubo::storage::testing
