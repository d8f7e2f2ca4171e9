/*
 * Splits at the first colon only, so "sqlite:a:b" gives "a:b" and "sqlite:" gives an empty file
 * part.
 */
#include "storage/database_name.h"

namespace nubo::storage {

std::expected<std::string, bridge::Failure> databaseFilePart(std::string_view db) {
  const auto colon = db.find(':');
  if (colon == std::string_view::npos || db.substr(0, colon) != "sqlite") {
    return bridge::fail(bridge::FailureCode::invalidArgument, std::string("invalid connection url: ").append(db));
  }
  return std::string(db.substr(colon + 1));
}

}  // namespace nubo::storage
