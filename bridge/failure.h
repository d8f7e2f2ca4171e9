#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace nubo::bridge {

// Why a request failed, in a form the page can act on without reading the error text: the text
// is for people and may be reworded, the code is not. Each crosses to the page by its name.
enum class FailureCode {
  // The request itself could not be read (not texts, arguments not a JSON object) or sent.
  malformedRequest,
  // The caller may not call the host: not the app's page, or not holding this run's token.
  refused,
  // No operation is registered under the service and operation named.
  unknownCommand,
  // An argument is missing, of the wrong type, or a value the operation does not accept.
  invalidArgument,
  // SQLite refused or failed the statement; its extended result code travels along.
  sqlite,
  // A value the storage service cannot bind to the statement.
  invalidValue,
  // Any other failure of the operation: a database not loaded, the network, the desktop.
  failed,
};

// The code's name as the page sees it, e.g. "invalidArgument".
std::string_view failureCodeName(FailureCode code);

struct Failure {
  FailureCode code = FailureCode::failed;
  std::string text;  // exactly what the page's error message reads
  std::optional<int> sqliteCode;  // SQLite's extended result code, with FailureCode::sqlite only
  // A service's own finer cause, in lower camel case, for the page to tell the user what to do
  // (the updater names why an installation failed); empty when the service gives none.
  std::string reason;

  // The same failure told as part of a larger step: `context` goes before the text.
  Failure within(std::string_view context) const;
};

inline std::unexpected<Failure> fail(FailureCode code, std::string text) {
  return std::unexpected(Failure{code, std::move(text), std::nullopt, {}});
}

}  // namespace nubo::bridge
