/*
 * Turns parsed JSON into a Manifest and later picks the download for a platform from it. Reading
 * stops at the first error and returns it as text. The presence of `platforms` decides the form:
 * with it, the entries go into the map; without it, the top-level `url` and `signature` become the
 * single flat download. Selection relies on that split and looks at the flat download first.
 */
#include "manifest.h"

#include <fmt/format.h>

#include "url.h"

namespace nubo::update {
namespace {

using json = nlohmann::ordered_json;

// The field must exist, since at() throws for a missing name; the callers test contains() first.
std::expected<std::string, std::string> readText(const json& object, std::string_view name) {
  const json& value = object.at(name);
  if (!value.is_string()) {
    return std::unexpected(fmt::format("invalid type for `{}`: expected a text, found {}", name, value.type_name()));
  }
  return value.get<std::string>();
}

// Errors carry the platform's key, so a bad entry can be found among many.
std::expected<Download, std::string> readPlatformEntry(const std::string& key, const json& entry) {
  if (!entry.is_object()) return std::unexpected(fmt::format("platform `{}`: expected an object", key));
  for (std::string_view name : {"url", "signature"}) {
    if (!entry.contains(name)) return std::unexpected(fmt::format("platform `{}`: missing field `{}`", key, name));
  }
  auto url = readText(entry, "url");
  if (!url) return std::unexpected(fmt::format("platform `{}`: {}", key, url.error()));
  // The parsed URL is used only as a check; the download keeps the text as the manifest wrote it.
  if (auto parsed = normaliseUrl(*url); !parsed) return std::unexpected(fmt::format("platform `{}`: {}", key, parsed.error()));
  auto signature = readText(entry, "signature");
  if (!signature) return std::unexpected(fmt::format("platform `{}`: {}", key, signature.error()));
  return Download{std::move(*url), std::move(*signature)};
}

// `version` wins when both names are present. When neither is, the error names `version` only.
std::expected<Version, std::string> readVersion(const json& manifest) {
  const char* name = manifest.contains("version") ? "version" : "name";
  if (!manifest.contains(name)) return std::unexpected("missing field `version`");
  auto text = readText(manifest, name);
  if (!text) return std::unexpected(text.error());
  std::string_view version = *text;
  // Drops every leading "v": "vv0.4.0" becomes "0.4.0". For a text of nothing but "v" the search
  // gives npos, and min() cuts that to the length, because removing more than the view holds is
  // undefined.
  version.remove_prefix(std::min(version.find_first_not_of('v'), version.size()));
  return parseVersion(version);
}

}  // namespace

std::expected<Manifest, std::string> readManifest(const json& value) {
  if (!value.is_object()) return std::unexpected(fmt::format("invalid type: {}, expected a manifest object", value.type_name()));
  Manifest manifest;
  auto version = readVersion(value);
  if (!version) return std::unexpected(version.error());
  manifest.version = std::move(*version);

  // An explicit null counts as absent. The contains() test has to come first, since [] on a const
  // object requires the key to exist.
  if (value.contains("notes") && !value["notes"].is_null()) {
    auto notes = readText(value, "notes");
    if (!notes) return std::unexpected(notes.error());
    manifest.notes = std::move(*notes);
  }
  if (value.contains("pub_date") && !value["pub_date"].is_null()) {
    auto text = readText(value, "pub_date");
    if (!text) return std::unexpected(text.error());
    auto date = parseRfc3339(*text);
    if (!date) return std::unexpected(fmt::format("invalid value for `pub_date`: {}", date.error()));
    manifest.pubDate = *date;
  }
  // Null is not treated as absent here: `"platforms": null` is an error and does not fall back to
  // the flat form.
  if (value.contains("platforms")) {
    const json& platforms = value["platforms"];
    if (!platforms.is_object()) return std::unexpected("invalid type for `platforms`: expected an object");
    // Entries for other platforms are checked too, so one malformed entry refuses the whole
    // manifest.
    for (const auto& [key, entry] : platforms.items()) {
      auto download = readPlatformEntry(key, entry);
      if (!download) return std::unexpected(download.error());
      manifest.platforms.emplace(key, std::move(*download));
    }
  } else {
    if (!value.contains("url")) return std::unexpected("the `url` field was not set on the updater response");
    if (!value.contains("signature")) return std::unexpected("the `signature` field was not set on the updater response");
    auto url = readText(value, "url");
    if (!url) return std::unexpected(url.error());
    if (auto parsed = normaliseUrl(*url); !parsed) return std::unexpected(parsed.error());
    auto signature = readText(value, "signature");
    if (!signature) return std::unexpected(signature.error());
    manifest.flat = Download{std::move(*url), std::move(*signature)};
  }
  manifest.raw = value;
  return manifest;
}

// The order of `keys` decides, not the order in the manifest. A flat download is returned without
// looking at the keys, and an empty `platforms` object ends in the fallback message.
std::expected<Download, std::string> selectDownload(const Manifest& manifest, const std::vector<std::string>& keys) {
  if (manifest.flat) return *manifest.flat;
  for (const std::string& key : keys) {
    if (auto it = manifest.platforms.find(key); it != manifest.platforms.end()) return it->second;
  }
  std::string tried;
  for (const std::string& key : keys) tried += (tried.empty() ? "\"" : ", \"") + key + "\"";
  return std::unexpected(
      fmt::format("None of the fallback platforms `[{}]` were found in the response `platforms` object", tried));
}

}  // namespace nubo::update
