/*
 * Checks how a Connection keeps prepared statements by their SQL text, comparing raw sqlite3_stmt
 * pointers to see whether a statement was reused. Each test starts with its own WAL database file
 * and a newly opened connection. The count of live statements comes from SQLite itself, so it also
 * shows whether dropped texts were finalized.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/connection.h"
#include "storage/database_file.h"
#include "storage/tests/test_support.h"

namespace nubo::storage::testing {
namespace {

class StorageStatementCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(createWalDatabase(file_));
    auto opened = Connection::open(file_);
    ASSERT_TRUE(opened) << opened.error().text;
    connection_ = std::move(*opened);
  }

  int preparedStatements() const {
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(connection_->handle(), nullptr); s != nullptr;
         s = sqlite3_next_stmt(connection_->handle(), s)) {
      ++count;
    }
    return count;
  }

  // The order matters: file_ is built from folder_, and connection_ is destroyed before the folder
  // is removed.
  TempFolder folder_;
  std::filesystem::path file_ = folder_.path() / "cache.db";
  std::unique_ptr<Connection> connection_;
};

TEST_F(StorageStatementCache, TextSentAgainReusesItsStatement) {
  auto first = connection_->prepare("SELECT 1").statement(0);
  auto second = connection_->prepare("SELECT 1").statement(0);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
}

TEST_F(StorageStatementCache, KeepsAtMostOneHundredTexts) {
  sqlite3_stmt* latest = nullptr;
  // The texts run from SELECT 0 to SELECT 149, so 50 must be finalized to leave 100 on the
  // connection.
  for (int i = 0; i < 150; ++i) {
    auto statement = connection_->prepare("SELECT " + std::to_string(i)).statement(0);
    ASSERT_TRUE(statement);
    latest = *statement;
  }
  EXPECT_EQ(preparedStatements(), 100);
  EXPECT_EQ(*connection_->prepare("SELECT 149").statement(0), latest) << "the most recent texts are kept";
}

TEST_F(StorageStatementCache, LaterStatementsArePreparedAfterEarlierOnesRan) {
  // The INSERT can be prepared only once the CREATE has run, as table t must exist by then. The
  // empty statement takes no index, and the trailing comment gives a null statement at index 2.
  auto& query = connection_->prepare("CREATE TABLE t (x); ; INSERT INTO t VALUES (1); -- done\n");
  auto create = query.statement(0);
  ASSERT_TRUE(create);
  ASSERT_EQ(sqlite3_step(*create), SQLITE_DONE);
  auto insert = query.statement(1);
  ASSERT_TRUE(insert) << insert.error().text;
  ASSERT_EQ(sqlite3_step(*insert), SQLITE_DONE);
  auto end = query.statement(2);
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, nullptr);
  query.reset();
}

}  // namespace
}  // namespace nubo::storage::testing
