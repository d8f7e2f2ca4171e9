#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rfc3339.h"
#include "version.h"

// The release manifest, latest.json: the offered version, its notes and date, and where the
// installer for each platform lies with its signature.
namespace nubo::update {

struct Download {
  std::string url;
  std::string signature;  // base64 of a whole minisign signature file
};

struct Manifest {
  Version version;
  std::optional<std::string> notes;
  std::optional<DateTime> pubDate;
  // Per-platform form: the entries by key. Flat form: empty, and `flat` serves every platform.
  std::map<std::string, Download> platforms;
  std::optional<Download> flat;
  nlohmann::ordered_json raw;
};

std::expected<Manifest, std::string> readManifest(const nlohmann::ordered_json& json);

// The download for the first of `keys` that the manifest offers, or the fallback message.
std::expected<Download, std::string> selectDownload(const Manifest& manifest, const std::vector<std::string>& keys);

}  // namespace nubo::update
