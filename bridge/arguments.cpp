/*
 * Reads named arguments out of a request's JSON and turns a missing or mistyped one into an
 * invalidArgument failure. Each reader looks its name up through `member`, which folds absent and
 * null into nullptr. The optional readers share `optionalOf` for the type check, requireString
 * builds on optionalString, and requireInteger checks the type itself.
 */
#include "bridge/arguments.h"

namespace nubo::bridge {
namespace {

std::unexpected<Failure> mistyped(std::string_view name, std::string_view expected) {
  std::string text = "invalid arguments: `";
  text += name;
  text += "` must be ";
  text += expected;
  return fail(FailureCode::invalidArgument, std::move(text));
}

const Json* member(const Json& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(name);
  return found == args.end() || found->is_null() ? nullptr : &*found;
}

// Reads an optional argument of one JSON type: `is` tells the type, `get` reads the value.
template <typename Is, typename Get>
auto optionalOf(const Json& args, std::string_view name, std::string_view expected, Is is, Get get)
    -> Argument<std::optional<decltype(get(std::declval<const Json&>()))>> {
  const Json* value = member(args, name);
  if (!value) return std::nullopt;
  // Only a value that is present and not null gets here, so {"title": false} fails while {"title":
  // null} was already answered as left out.
  if (!is(*value)) return mistyped(name, expected);
  return get(*value);
}

constexpr std::string_view kText = "a text";
constexpr std::string_view kInteger = "a whole number";

// get_ref refers to the string held inside `value`; a get<std::string>() would make a temporary
// and leave the view dangling.
std::string_view readText(const Json& value) { return value.get_ref<const std::string&>(); }

}  // namespace

Argument<std::string_view> requireString(const Json& args, std::string_view name) {
  auto text = optionalString(args, name);
  if (!text) return std::unexpected(std::move(text.error()));
  // Read without a failure yet empty means absent or null, which a required text refuses in the
  // same words as a wrong type.
  if (!*text) return mistyped(name, kText);
  return **text;
}

Argument<std::optional<std::string_view>> optionalString(const Json& args, std::string_view name) {
  return optionalOf(args, name, kText, [](const Json& value) { return value.is_string(); }, readText);
}

Argument<std::int64_t> requireInteger(const Json& args, std::string_view name) {
  const Json* value = member(args, name);
  // A number written with a fraction is held as a float and refused, even 7.0, while 7 and -4
  // pass.
  if (!value || !value->is_number_integer()) return mistyped(name, kInteger);
  return value->get<std::int64_t>();
}

Argument<std::optional<bool>> optionalBool(const Json& args, std::string_view name) {
  return optionalOf(
      args, name, "true or false", [](const Json& value) { return value.is_boolean(); },
      [](const Json& value) { return value.get<bool>(); });
}

Argument<const Json*> optionalList(const Json& args, std::string_view name) {
  auto list = optionalOf(
      args, name, "a list", [](const Json& value) { return value.is_array(); },
      [](const Json& value) { return &value; });
  if (!list) return std::unexpected(std::move(list.error()));
  return list->value_or(nullptr);
}

Argument<const Json*> optionalObject(const Json& args, std::string_view name) {
  auto object = optionalOf(
      args, name, "an object", [](const Json& value) { return value.is_object(); },
      [](const Json& value) { return &value; });
  if (!object) return std::unexpected(std::move(object.error()));
  return object->value_or(nullptr);
}

}  // namespace nubo::bridge
