/*
 * Builds the updater's JSON manifest from a notes file and platform files that already have a
 * .minisig beside them. Each platform entry joins the base URL with the file's bare name and
 * embeds the signature. The finished document passes through the updater's own reader before it is
 * written, so an error up to that point leaves the output path untouched.
 */
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "files.h"
#include "signature/base64.h"
#include "update/manifest.h"

namespace nubo::release {
namespace {

std::string nowRfc3339() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  // UTC, as the literal Z in the format says.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

std::expected<std::string, std::string> manifest(const ManifestOptions& options) {
  auto notes = readFile(options.notesPath);
  if (!notes) return std::unexpected(notes.error());
  nlohmann::ordered_json platforms = nlohmann::ordered_json::object();
  for (const PlatformFile& platform : options.platforms) {
    auto signature = readFile(platform.path + ".minisig");
    if (!signature) return std::unexpected(signature.error() + " (sign the file first)");
    std::string name = std::filesystem::path(platform.path).filename().string();
    std::string base = options.baseUrl.ends_with('/') ? options.baseUrl : options.baseUrl + "/";
    // The whole .minisig text is encoded, comment lines included. A platform key given twice keeps
    // its last file, because the entry is assigned anew.
    platforms[platform.key] = {{"url", base + name}, {"signature", signature::encodeBase64(signature::asBytes(*signature))}};
  }
  nlohmann::ordered_json document = {
      {"version", options.version},
      {"notes", *notes},
      {"pub_date", options.pubDate.value_or(nowRfc3339())},
      {"platforms", platforms},
  };
  // Whatever the updater would refuse is refused here, before it reaches the server.
  if (auto read = update::readManifest(document); !read) return std::unexpected("the manifest would be refused: " + read.error());
  if (auto written = writeFile(options.outputPath, document.dump(2) + "\n"); !written) return std::unexpected(written.error());
  return options.outputPath + "\n";
}

}  // namespace nubo::release
