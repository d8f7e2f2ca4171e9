/*
 * Checks JSON text in both directions: reading it into Json values, and writing strings, numbers
 * and whole answer documents straight into a std::string. For most values the writers are held
 * against nlohmann's own dump, so the expected text comes from the library and not from a
 * hand-kept list. Reader cases and answer documents are spelled out instead, because there the
 * repair of ill-formed text and the exact layout are what counts.
 */
#include "bridge/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "bridge/answer.h"
#include "bridge/json_reader.h"

namespace nubo::bridge {
namespace {

// The replace handler writes U+FFFD for ill-formed UTF-8, where the default one would throw. An
// indent of -1 keeps everything on one line.
std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

TEST(JsonReader, LoneSurrogatesReadAsReplacementCharacters) {
  struct Case {
    const char* text;  // as JSON.stringify writes it
    Json expected;
  };
  const Case cases[] = {
      {R"({"t":"a\ud83db"})", {{"t", "a\uFFFDb"}}},
      {R"({"t":"\ude00x"})", {{"t", "\uFFFDx"}}},
      {R"({"t":"end\ud83d"})", {{"t", "end\uFFFD"}}},
      {R"({"t":"\ud83d\ude00"})", {{"t", "😀"}}},
      {R"({"t":"\uD83D\uDE00"})", {{"t", "😀"}}},
      {R"({"t":"\ud83d\ud83d\ude00"})", {{"t", "\uFFFD😀"}}},
      {R"({"t":"\ude00\ud83d"})", {{"t", "\uFFFD\uFFFD"}}},
      {R"({"t":"\ud83d\n\ude00"})", {{"t", "\uFFFD\n\uFFFD"}}},
      {R"({"t":"\\ud83d"})", {{"t", "\\ud83d"}}},  // an escaped backslash, then plain letters
      {R"({"t":"\\\ud83d"})", {{"t", "\\\uFFFD"}}},
      {R"({"\udbff":["x",{"k":"\udfff"}]})", {{"\uFFFD", Json::array({"x", {{"k", "\uFFFD"}}})}}},
      {R"({"t":"😀 e\u0301 漢字"})", {{"t", "😀 e\u0301 漢字"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = readJson(c.text);
    // Ends the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, c.expected);
  }
}

TEST(JsonReader, MalformedTextSaysWhy) {
  for (const char* text : {R"({"t":)", R"({"t":"\ud83d)", R"({"t":"\u12"})", "", "{'t':1}"}) {
    SCOPED_TRACE(text);
    auto read = readJson(text);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("parse error"), std::string::npos) << read.error();
  }
}

// The direct writer must write what nlohmann's dump wrote for the same value, byte for byte:
// rows written either way read the same in the page.
TEST(JsonText, StringsAreWrittenAsNlohmannWritesThem) {
  // The explicit length 8 keeps the bytes after the NUL, which a plain C string would lose. The
  // ill-formed entries differ in how many U+FFFD they need: E0 80 gives two, because 80 cannot
  // follow E0, but the cut-short F0 9F 98 gives one.
  const std::string texts[] = {
      "",
      "plain",
      "日本語 😀 e\u0301",
      std::string("nul\0byte", 8),
      "\"quoted\" \\ / \b\f\n\r\t \x01\x1f\x7f",
      "\u2028\u2029",
      "\xFF",
      "a\xC3",
      "\xE0\x80z",
      "\xED\xA0\x80",  // an encoded surrogate
      "\xF0\x9F\x98",  // an emoji cut short
      "\xF4\x90\x80\x80",
      "\xC0\xAF",
      "ok\xF0\x9F\x98\x80\xFFok",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string written;
    appendJsonString(written, text);
    EXPECT_EQ(written, dumped(Json(text)));

    std::string strict = "x";
    const bool wellFormed = appendJsonStringIfWellFormed(strict, text);
    // The text already in the string must survive either way: ill-formed input leaves just the
    // "x", with no partial output behind it.
    EXPECT_EQ(strict, wellFormed ? "x" + written : "x");
    // A plain dump() throws type_error on ill-formed UTF-8, which makes it an independent judge of
    // what counts as well-formed.
    bool strictDumpAccepts = true;
    try {
      (void)Json(text).dump();
    } catch (const Json::type_error&) {
      strictDumpAccepts = false;
    }
    EXPECT_EQ(wellFormed, strictDumpAccepts);
  }
}

// Plain ASCII is passed over several bytes at a time: whatever needs a look must be found at
// every place of such a block.
TEST(JsonText, FindsWhatNeedsEscapingAtEveryPlace) {
  for (const std::string special : {"\"", "\\", "\x01", "\x1f", "\x7f", "é", "漢", "😀", "\xFF", "\xE6\xBC"}) {
    // With 21 letters, the special text starts at offsets 0 to 20, so it meets every position of
    // an 8- or 16-byte block as well as the leftover bytes at the end.
    for (std::size_t at = 0; at <= 20; ++at) {
      std::string text(21, 'a');
      text.replace(at, 1, special);
      std::string written;
      appendJsonString(written, text);
      EXPECT_EQ(written, dumped(Json(text))) << testing::PrintToString(text);
    }
  }
}

TEST(JsonText, NumbersAreWrittenAsNlohmannWritesThem) {
  const double table[] = {0.0,         -0.0,
                          1.0,         -1.0,
                          2.5,         0.1,
                          0.1 + 0.2,   1e300,
                          -1e-300,     1.5e-7,
                          123456789.0, 1e15,
                          1e16,        1e21,
                          5e-324,      1.7976931348623157e308,
                          1234.5,      3.141592653589793};
  // Comparing text also catches a lost sign of zero, which comparing numbers would not, since -0.0
  // == 0.0.
  for (double number : table) {
    std::string written;
    appendJsonNumber(written, number);
    EXPECT_EQ(written, dumped(Json(number))) << number;
  }
  for (double number : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
    std::string written;
    appendJsonNumber(written, number);
    // JSON has no spelling for infinities or NaN.
    EXPECT_EQ(written, "null");
  }
  // Arbitrary doubles: where the digits differ from nlohmann's, the value read back must not.
  std::mt19937_64 bits(7);
  // The generator's seed is fixed, so a failing value comes back on every run.
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t pattern = bits();
    double number;
    std::memcpy(&number, &pattern, sizeof number);
    if (!std::isfinite(number)) continue;
    std::string written;
    appendJsonNumber(written, number);
    ASSERT_EQ(Json::parse(written).get<double>(), number) << written;
  }
  // The minimum has no positive counterpart in int64_t, so a writer that negated it first would
  // overflow.
  for (std::int64_t number : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(),
                              std::numeric_limits<std::int64_t>::max()}) {
    std::string written;
    appendJsonInteger(written, number);
    EXPECT_EQ(written, dumped(Json(number)));
  }
}

TEST(AnswerDocument, ValuesAndErrorsAsThePageScriptReadsThem) {
  // Keys keep the order they were given in, zeta before alpha, rather than being sorted.
  EXPECT_EQ(answerDocument(Reply(Json{{"zeta", 1}, {"alpha", "\xFF"}})),
            R"({"ok":true,"value":{"zeta":1,"alpha":"�"}})");
  const EmitEvent noEvents = [](std::string_view, Json) {};
  const Call call{Json::object(), noEvents};
  const TextHandler writeRows = [](const Call&, std::string& out) -> Written {
    out += R"([{"b":1,"a":2}])";
    return {};
  };
  EXPECT_EQ(answerDocument(writeRows, call), R"({"ok":true,"value":[{"b":1,"a":2}]})");
  // The half-written row must not reach the page: an error answer replaces whatever the handler
  // had appended.
  const TextHandler failHalfway = [](const Call&, std::string& out) -> Written {
    out += R"([{"b":1)";
    return fail(FailureCode::failed, "busy");
  };
  EXPECT_EQ(answerDocument(failHalfway, call), R"({"ok":false,"error":"busy","code":"failed"})");
  // ED may not be followed by A0, so each of the three bytes is replaced on its own.
  const Failure quotingIllFormedText{FailureCode::sqlite, "no such table: \"x\xED\xA0\x80\"", 1, {}};
  EXPECT_EQ(answerDocument(Reply(std::unexpected(quotingIllFormedText))),
            R"({"ok":false,"error":"no such table: \"x���\"","code":"sqlite","sqliteCode":1})");
  // Optional parts appear only when set: nullopt leaves out sqliteCode here, as the empty braces
  // above leave out reason.
  const Failure withReason{FailureCode::failed, "not authorised", std::nullopt, "notAuthorised"};
  EXPECT_EQ(answerDocument(Reply(std::unexpected(withReason))),
            R"({"ok":false,"error":"not authorised","code":"failed","reason":"notAuthorised"})");
}

}  // namespace
}  // namespace nubo::bridge
