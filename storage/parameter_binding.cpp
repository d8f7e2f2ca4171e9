#include "storage/parameter_binding.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "storage/bare_parameter_slots.h"
#include "storage/sqlite_support.h"

namespace nubo::storage {
namespace {

std::unexpected<bridge::Failure> invalidData(std::string_view detail) {
  std::string text = "encountered unexpected or invalid data: ";
  text += detail;
  return bridge::fail(bridge::FailureCode::invalidValue, std::move(text));
}

std::optional<std::size_t> parsePositiveNumber(std::string_view digits) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number == 0) return std::nullopt;
  return number;
}

// Which slots of `statement` hold a bare `?`, or an empty list when exactly the unnamed ones do:
// only a `?NNN` can leave a slot empty or give its name to the slot of a bare `?`.
std::vector<bool> bareSlots(sqlite3_stmt* statement, int count) {
  for (int index = 1; index <= count; ++index) {
    const char* name = sqlite3_bind_parameter_name(statement, index);
    if (name != nullptr && name[0] == '?') return bareParameterSlots(sqlite3_sql(statement), count);
  }
  return {};
}

// Which value (from 1) the parameter at `index` takes; 0 for a slot no parameter holds.
std::expected<std::size_t, bridge::Failure> valueNumber(sqlite3_stmt* statement, int index,
                                                        const std::vector<bool>& bare,
                                                        std::size_t& bareParametersTaken) {
  const char* rawName = sqlite3_bind_parameter_name(statement, index);
  // A bare `?` sharing its slot with a `?N` (`SELECT ?, ?1`) takes the slot's name but still
  // counts as a bare `?` for the ones after it.
  const bool holdsBare = bare.empty() ? rawName == nullptr : bare[static_cast<std::size_t>(index)];
  if (holdsBare) ++bareParametersTaken;
  if (rawName == nullptr) return holdsBare ? bareParametersTaken : 0;
  const std::string_view name(rawName);
  if (name.front() == '?') {
    if (auto number = parsePositiveNumber(name.substr(1))) return *number;
  } else if (name.front() == '$') {
    if (auto number = parsePositiveNumber(name.substr(1))) return *number;
    return invalidData(
        std::string("parameters with non-integer names are not currently supported: ").append(name.substr(1)));
  }
  return invalidData(std::string("unsupported SQL parameter format: ").append(name));
}

int bindValue(sqlite3_stmt* statement, int index, const bridge::Json& value) {
  switch (value.type()) {
    case bridge::Json::value_t::null:
      return sqlite3_bind_null(statement, index);
    case bridge::Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    case bridge::Json::value_t::number_integer:
    case bridge::Json::value_t::number_unsigned:
    case bridge::Json::value_t::number_float:
      return sqlite3_bind_double(statement, index, value.get<double>());
    default: {
      const std::string text = value.dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
      return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

}  // namespace

std::expected<void, bridge::Failure> bindParameters(sqlite3_stmt* statement, const bridge::Json& values,
                                                    std::size_t& bareParametersTaken) {
  const int count = sqlite3_bind_parameter_count(statement);
  const std::vector<bool> bare = bareSlots(statement, count);
  for (int index = 1; index <= count; ++index) {
    auto number = valueNumber(statement, index, bare, bareParametersTaken);
    if (!number) return std::unexpected(number.error());
    if (*number == 0) continue;
    if (*number > values.size()) break;
    if (bindValue(statement, index, values[*number - 1]) != SQLITE_OK) {
      return std::unexpected(databaseError(sqlite3_db_handle(statement)));
    }
  }
  return {};
}

}  // namespace nubo::storage
