/*
 * Chains path lookup, decompression and typing into one answer; a table without the page and a
 * stream that fails to decompress both end as nullopt.
 */
#include "host/resources/resources.h"

#include "host/resources/content_type.h"
#include "host/resources/decompress.h"
#include "host/resources/lookup.h"

namespace nubo::resources {

std::optional<Resource> get(const Table& table, std::string_view requestPath) {
  const Entry* entry = findEntry(table, requestPath);
  if (!entry) return std::nullopt;
  auto bytes = decompress(*entry);
  if (!bytes) return std::nullopt;
  // Typed by the path of the entry found, so "/" gives text/html; this reads the bytes before the
  // next line moves them away.
  std::string type = contentType(entry->path, *bytes);
  return Resource{std::move(*bytes), std::move(type)};
}

}  // namespace nubo::resources
