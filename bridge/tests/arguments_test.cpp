/*
 * Checks the argument readers and the parsing of a request's argument text. A table runs the
 * readers over given, missing, null and mistyped arguments and compares the exact failure text,
 * then two shorter tests look at the values read and at which texts count as a request.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "bridge/arguments.h"
#include "bridge/request_arguments.h"

namespace nubo::bridge {
namespace {

// What a reader made of the arguments: its failure's text, or "" when it read them.
using Reader = std::function<std::optional<Failure>(const Json&)>;

// Wraps a reader of any value type as a Reader, so that readers with different results fit in one
// table. The value is dropped: nullopt means it was read, otherwise the failure is passed on.
template <typename Read>
Reader failureOf(Read read) {
  return [read](const Json& args) -> std::optional<Failure> {
    auto value = read(args);
    if (value) return std::nullopt;
    return value.error();
  };
}

TEST(Arguments, AMissingOrMistypedArgumentIsToldOneWayByEveryReader) {
  // One row: the reader is run on `args` and must give exactly the text in `failure`, or no
  // failure when that is nullptr.
  struct Case {
    const char* name;
    Reader read;
    Json args;
    const char* failure;  // nullptr: read
  };
  // Each reader is bound to its own argument name, which must turn up between the backquotes of
  // the expected text.
  const auto text = failureOf([](const Json& a) { return requireString(a, "db"); });
  const auto maybeText = failureOf([](const Json& a) { return optionalString(a, "title"); });
  const auto integer = failureOf([](const Json& a) { return requireInteger(a, "rid"); });
  const auto flag = failureOf([](const Json& a) { return optionalBool(a, "hold"); });
  const auto list = failureOf([](const Json& a) { return optionalList(a, "values"); });
  const auto object = failureOf([](const Json& a) { return optionalObject(a, "options"); });
  // Absent and null must read alike, and arguments that are an array must read like an object
  // without the member. A required text fails in all three cases, whereas an optional one left out
  // is no failure.
  const Case cases[] = {
      {"text given", text, {{"db", "x"}}, nullptr},
      {"text missing", text, Json::object(), "invalid arguments: `db` must be a text"},
      {"text null", text, {{"db", nullptr}}, "invalid arguments: `db` must be a text"},
      {"text mistyped", text, {{"db", 3}}, "invalid arguments: `db` must be a text"},
      {"arguments not an object", text, Json::array({"x"}), "invalid arguments: `db` must be a text"},
      {"optional text left out", maybeText, Json::object(), nullptr},
      {"optional text mistyped", maybeText, {{"title", false}}, "invalid arguments: `title` must be a text"},
      {"integer given", integer, {{"rid", -4}}, nullptr},
      {"integer missing", integer, Json::object(), "invalid arguments: `rid` must be a whole number"},
      {"integer a fraction", integer, {{"rid", 1.5}}, "invalid arguments: `rid` must be a whole number"},
      {"boolean mistyped", flag, {{"hold", "yes"}}, "invalid arguments: `hold` must be true or false"},
      {"list given", list, {{"values", Json::array()}}, nullptr},
      {"list mistyped", list, {{"values", "1"}}, "invalid arguments: `values` must be a list"},
      {"object mistyped", object, {{"options", Json::array()}}, "invalid arguments: `options` must be an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failure = c.read(c.args);
    if (!c.failure) {
      // The streamed text is evaluated only when the expectation fails, so an empty `failure` is
      // not dereferenced.
      EXPECT_FALSE(failure) << failure->text;
      continue;
    }
    // Fatal, because the lines below dereference the failure.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, c.failure);
    EXPECT_EQ(failure->code, FailureCode::invalidArgument);
    EXPECT_FALSE(failure->sqliteCode);
  }
}

TEST(Arguments, ReadersAnswerTheValuesInPlace) {
  // Kept in a named variable, since the text read from it is a view into its memory.
  const Json args = {{"db", "sqlite:nubo.db"}, {"rid", 7}, {"hold", false}};
  EXPECT_EQ(requireString(args, "db").value(), "sqlite:nubo.db");
  EXPECT_EQ(requireInteger(args, "rid").value(), 7);
  // A false that was given must stay distinct from an argument left out, which reads as nullopt on
  // the next line.
  EXPECT_EQ(optionalBool(args, "hold").value(), false);
  EXPECT_EQ(optionalBool(args, "absent").value(), std::nullopt);
  EXPECT_EQ(optionalList(args, "values").value(), nullptr);
}

TEST(RequestArguments, OnlyTheTextOfAnObjectIsARequest) {
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(readRequestArguments(R"({"a":[1]})").value(), (Json{{"a", {1}}}));
  // The first four texts are valid JSON of another kind and fail the object check; the lone brace
  // already fails in the parser.
  for (const char* text : {"[1]", "3", "null", "\"x\"", "{", ""}) {
    SCOPED_TRACE(text);
    auto args = readRequestArguments(text);
    ASSERT_FALSE(args);
    EXPECT_EQ(args.error().code, FailureCode::malformedRequest);
    // The prefix stops where the two refusals part: one goes on with "JSON", the other with "an
    // object".
    EXPECT_TRUE(args.error().text.starts_with("malformed request: the arguments are not "));
  }
}

}  // namespace
}  // namespace nubo::bridge
