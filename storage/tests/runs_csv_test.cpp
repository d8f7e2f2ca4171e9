/*
 * Tests the CSV export of task runs at three levels: the quoting of one field, the rows produced
 * from a database, and the reading of header and labels from a request. `RunsCsv` fills a database
 * with runs that each bring an edge case, and its `exported` turns the service's text into lines
 * to compare. Dates and times are written in the local zone of the process, so the tests that
 * compare them keep an `InZone` alive around the export.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "storage/export/runs_csv.h"
#include "storage/tests/test_support.h"

namespace nubo::storage::testing {
namespace {

// The UTF-8 form of U+FEFF.
const std::string kBom = "\xEF\xBB\xBF";

// The local time zone of the process for one test, as a user's setting would give it.
class InZone {
 public:
  explicit InZone(const char* zone) {
    // The value is copied because the pointer from `getenv` may no longer be valid after `setenv`.
    if (const char* was = std::getenv("TZ")) previous_ = was;
    setenv("TZ", zone, 1);
    tzset();
  }
  // A copy would restore the variable a second time, possibly after another zone had been set.
  InZone(const InZone&) = delete;
  InZone& operator=(const InZone&) = delete;
  // Puts back what was there before. A variable that was absent is removed, since an empty TZ is
  // not the same as none.
  ~InZone() {
    if (previous_) setenv("TZ", previous_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

struct FieldCase {
  std::string value;
  std::string written;
};

class CsvField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvField, IsQuotedOnlyWhenItMustBe) {
  // The second field shows where the first one ends: `a,b` must come out as "a,b" in quotes,
  // followed by ,x.
  EXPECT_EQ(csvText({{GetParam().value, "x"}}), kBom + GetParam().written + ",x\r\n");
}

// A comma, a quote, a carriage return or a line feed brings quotes. A quote inside is doubled, and
// line breaks inside stay as they are. The Japanese comma is another character and needs no
// quoting.
INSTANTIATE_TEST_SUITE_P(Cases, CsvField,
                         ::testing::Values(FieldCase{"plain", "plain"}, FieldCase{"a,b", "\"a,b\""},
                                           FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           FieldCase{"two\nlines", "\"two\nlines\""},
                                           FieldCase{"cr\rlf\r\n", "\"cr\rlf\r\n\""},
                                           FieldCase{"🍅 ポモドーロ", "🍅 ポモドーロ"},
                                           FieldCase{"日本語、句読点。", "日本語、句読点。"}, FieldCase{"", ""}));

TEST(CsvText, StartsWithAByteOrderMarkAndEndsEveryRecordWithCrLf) {
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows, and the `a` would be read as part of it.
  EXPECT_EQ(csvText({{"a"}, {"b"}}), "\xEF\xBB\xBF" "a\r\nb\r\n");
}

// There is no label for `paused`, which one of the runs below has: such a status is written as it
// is stored.
const RunsCsvTexts kTexts{
    {"日付", "開始", "終了", "結果", "経過（秒）", "目標（秒）", "タスク", "階層"},
    {{"done", "完了"}, {"not_done", "未完了"}, {"pomodoro_work", "ポモドーロ 作業"}, {"pomodoro_break", "休憩"}}};

// The lines of a CSV text after its byte-order mark, the last one empty.
std::vector<std::string> lines(const std::string& text) {
  // Splits at CR LF without looking at quotes, so a quoted field containing that pair would be cut
  // in two. "a\r\nb\r\n" after the mark gives "a", "b" and "".
  std::vector<std::string> found;
  EXPECT_EQ(text.substr(0, 3), kBom);
  std::size_t from = 3;
  for (std::size_t at = text.find("\r\n", from); at != std::string::npos; at = text.find("\r\n", from)) {
    found.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  found.push_back(text.substr(from));
  return found;
}

class RunsCsv : public ServiceTest {
 protected:
  void SetUp() override {
    // The load creates the tables, so it has to come before the raw inserts.
    ASSERT_TRUE(load());
    RawDatabase raw(databaseFile());
    raw.run(
        "DELETE FROM tasks;"
        "INSERT INTO tasks (id, parent_id, position, title) VALUES"
        " ('work', NULL, 'a0', '仕事'), ('draft', 'work', 'a0', '原稿, 第二稿'), ('live', 'draft', 'a0', '第一章'),"
        " ('orphan', 'gone', 'a0', '迷子');"
        "INSERT INTO task_histories (id, task_id, status, target_time, elapsed_time, title_snapshot,"
        " ancestor_titles_snapshot, created_at) VALUES"
        // A run of a task in the outline, of seconds with a fraction: the titles as they are now.
        " ('a', 'live', 'not_done', 1500, 90.5, '古い題', '[\"古い親\"]', '2026-06-01T01:00:00.000Z'),"
        " ('b', NULL, 'pomodoro_break', 300, 300, '休憩', '[]', '2026-06-01T01:00:00.000Z'),"
        // Started before local midnight in Tokyo and ended after it; a typed title with quotes.
        " ('c', NULL, 'done', 1500, 1200, '引用 \"A\"', '[\"家\"]', '2026-06-01T15:10:00.000Z'),"
        // A task whose parent is gone is not in the outline: its stored titles count.
        " ('d', 'orphan', 'paused', 60, 60.0, '迷子の題', '[\"外\", 3, \"内\"]', '2026-06-02T00:00:00Z'),"
        // Stored titles that are no list, and a time that is no stored time.
        " ('e', 'deleted', 'done', 60, 60, '消した', 'not json', 'yesterday');");
  }

  // The zone in force at the call decides the times, so a test sets it first.
  std::vector<std::string> exported() {
    auto text = service_.runsCsv("sqlite:nubo.db", kTexts);
    EXPECT_TRUE(text) << text.error().text;
    return text ? lines(*text) : std::vector<std::string>{};
  }
};

// In the path of run `d` the stored 3 is not a text and is left out, giving 外 / 内. Run `e` has no
// readable list and gets an empty path. Seconds keep a fraction only if there is one: 90.5 stays,
// 60.0 becomes 60.
TEST_F(RunsCsv, WritesLocalTimesResultsSecondsTitlesAndPathsInTokyo) {
  InZone zone("Asia/Tokyo");
  // `created_at` is the end of a run, and the start is that minus `elapsed_time`. For run `a`,
  // 01:00:00 UTC is 10:00:00 in Tokyo, and 90.5 s earlier is 09:58:29.5, written without the half
  // second. Run `c` ends at 00:10:00 on June 2 and began 1200 s earlier, on June 1, so its start
  // carries its own date. The time of run `e` cannot be read, so its date, start and end stay
  // empty.
  EXPECT_EQ(exported(), (std::vector<std::string>{
                            "日付,開始,終了,結果,経過（秒）,目標（秒）,タスク,階層",
                            "2026-06-01,09:58:29,10:00:00,未完了,90.5,1500,第一章,\"仕事 / 原稿, 第二稿\"",
                            "2026-06-01,09:55:00,10:00:00,休憩,300,300,休憩,",
                            "2026-06-02,2026-06-01 23:50:00,00:10:00,完了,1200,1500,\"引用 \"\"A\"\"\",家",
                            "2026-06-02,08:59:00,09:00:00,paused,60,60,迷子の題,外 / 内",
                            ",,,完了,60,60,消した,",
                            "",
                        }));
}

TEST_F(RunsCsv, WritesTheLocalDayBehindUtcAcrossADaylightSavingChange) {
  // The subtraction has to be done on the instant and not on the wall clock: 10:30 UTC less 3600 s
  // is 09:30 UTC, which is 01:30 at UTC-8. Taking an hour from 03:30 local time would give 02:30,
  // which did not exist that day.
  InZone zone("America/Los_Angeles");
  RawDatabase(databaseFile()).run(
      "DELETE FROM task_histories;"
      "INSERT INTO task_histories (id, status, target_time, elapsed_time, title_snapshot, created_at) VALUES"
      // 2026-03-08 03:30 PDT, an hour after the clocks went forward: started 01:30 PST.
      " ('a', 'done', 3600, 3600, '朝', '2026-03-08T10:30:00.000Z');");
  EXPECT_EQ(exported()[1], "2026-03-08,01:30:00,03:30:00,完了,3600,3600,朝,");
}

TEST_F(RunsCsv, FailsWithTheTextOfADatabaseNotLoaded) {
  auto text = service_.runsCsv("sqlite:other.db", kTexts);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().text, "database sqlite:other.db not loaded");
}

TEST(RunsCsvTexts, AreReadFromTheRequestOrRefused) {
  // The JSON type takes a braced list as an object if each element is a pair that starts with a
  // text, and as an array otherwise. So `{"a", "b"}` is a list here and the labels are an object.
  auto texts = runsCsvTextsFrom(Json{{"header", {"a", "b"}}, {"statusLabels", {{"done", "完了"}}}});
  ASSERT_TRUE(texts) << texts.error().text;
  EXPECT_EQ(texts->header, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(texts->statusLabels, (std::vector<std::pair<std::string, std::string>>{{"done", "完了"}}));
  // Refused in turn: an object without the keys, a number among the header texts, and a label that
  // is a number.
  for (const Json& bad : {Json::object(), Json{{"header", {"a", 1}}, {"statusLabels", Json::object()}},
                          Json{{"header", Json::array()}, {"statusLabels", {{"done", 1}}}}}) {
    auto refused = runsCsvTextsFrom(bad);
    ASSERT_FALSE(refused) << bad.dump();
    EXPECT_EQ(refused.error().code, bridge::FailureCode::invalidArgument);
  }
}

}  // namespace
}  // namespace nubo::storage::testing
