#include "storage/bare_parameter_slots.h"

#include <algorithm>

namespace nubo::storage {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of SQLite's identifiers and keywords, numbers included; a `$` inside one is
// part of it, not the start of a parameter.
bool isIdentifierChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || byte >= 0x80;
}

// Where the token starting at `at` with a quote or comment ends (the text's end if it never does).
std::size_t endOfQuoted(std::string_view sql, std::size_t at) {
  const char opening = sql[at];
  if (opening == '[') {
    const std::size_t close = sql.find(']', at + 1);
    return close == std::string_view::npos ? sql.size() : close + 1;
  }
  if (opening == '-') {
    const std::size_t lineEnd = sql.find('\n', at);
    return lineEnd == std::string_view::npos ? sql.size() : lineEnd + 1;
  }
  if (opening == '/') {
    const std::size_t close = sql.find("*/", at + 2);
    return close == std::string_view::npos ? sql.size() : close + 2;
  }
  // ', " and `: a doubled quote stands for itself.
  for (std::size_t i = at + 1; i < sql.size(); ++i) {
    if (sql[i] != opening) continue;
    if (i + 1 < sql.size() && sql[i + 1] == opening) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return sql.size();
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where the name of a named parameter starting at `at` ends. Besides identifier characters a name
// may hold `::` and end in a parenthesised suffix, as SQLite's tokenizer allows. A name without an
// identifier character is no token SQLite prepares, so its end does not matter.
std::size_t endOfName(std::string_view sql, std::size_t at) {
  std::size_t end = at + 1;
  bool hasIdentifierChar = false;
  while (end < sql.size()) {
    if (isIdentifierChar(sql[end])) {
      hasIdentifierChar = true;
      ++end;
    } else if (sql[end] == '(' && hasIdentifierChar) {
      do ++end;
      while (end < sql.size() && !isSpace(sql[end]) && sql[end] != ')');
      return end < sql.size() && sql[end] == ')' ? end + 1 : end;
    } else if (sql[end] == ':' && end + 1 < sql.size() && sql[end + 1] == ':') {
      end += 2;
    } else {
      break;
    }
  }
  return end;
}

// The slot a `?NNN` names. Leading zeros count for nothing (`?007` is slot 7); a number longer than
// any SQLite accepts stands for one past its limit, as such a statement never prepares anyway.
long long slotNumber(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() > 12) return 1'000'000'000'000LL;
  long long number = 0;
  for (const char digit : digits) number = number * 10 + (digit - '0');
  return number;
}

}  // namespace

std::vector<bool> bareParameterSlots(std::string_view sql, int slotCount) {
  std::vector<bool> bare(static_cast<std::size_t>(std::max(slotCount, 0)) + 1, false);
  std::vector<std::string_view> names;
  long long highest = 0;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
    if (c == '\'' || c == '"' || c == '`' || c == '[' || (c == '-' && next == '-') || (c == '/' && next == '*')) {
      i = endOfQuoted(sql, i);
    } else if (c == '?') {
      std::size_t end = i + 1;
      while (end < sql.size() && isDigit(sql[end])) ++end;
      if (end == i + 1) {
        ++highest;
        if (highest <= slotCount) bare[static_cast<std::size_t>(highest)] = true;
      } else {
        highest = std::max(highest, slotNumber(sql.substr(i + 1, end - i - 1)));
      }
      i = end;
    } else if (c == ':' || c == '@' || c == '$' || c == '#') {
      const std::size_t end = endOfName(sql, i);
      const std::string_view name = sql.substr(i, end - i);
      if (end > i + 1 && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
        ++highest;
      }
      i = end;
    } else if (isIdentifierChar(c)) {
      while (i < sql.size() && isIdentifierChar(sql[i])) ++i;
    } else {
      ++i;
    }
  }
  return bare;
}

}  // namespace nubo::storage
