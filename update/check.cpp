/*
 * Asks the configured endpoints one after another for a manifest and decides whether it offers a
 * newer version. The first manifest that can be read ends the search; a transport failure or a
 * refused manifest is remembered and the next endpoint is tried. After the loop the platform's
 * download is picked, and then the versions are compared.
 */
#include "check.h"

#include <fmt/format.h>

#include "url.h"

namespace nubo::update {
namespace {

using json = nlohmann::ordered_json;

bool isSuccess(long status) { return status >= 200 && status < 300; }

std::expected<json, std::string> parseBody(const std::string& body) {
  try {
    return json::parse(body);
  } catch (const json::exception& error) {
    return std::unexpected(fmt::format("error decoding response body: {}", error.what()));
  }
}

}  // namespace

http::TransportPolicy transportPolicy(const UpdaterConfig& config) {
  return http::TransportPolicy{
      .userAgent = config.productName + "/" + config.currentVersion,
      .trustedCaFile = config.trustedCaFile,
  };
}

std::expected<std::optional<Update>, std::string> checkForUpdate(const UpdaterConfig& config) {
  if (config.endpoints.empty()) return std::unexpected("Updater does not have any endpoints set.");
  auto current = parseVersion(config.currentVersion);
  if (!current) return std::unexpected(current.error());
  const http::TransportPolicy policy = transportPolicy(config);

  std::optional<std::string> remembered;
  std::optional<Manifest> manifest;
  for (const std::string& endpoint : config.endpoints) {
    auto url = resolveEndpoint(endpoint, *current, config.platform);
    if (!url) return std::unexpected(url.error());
    std::string body;
    auto head = http::get(*url, "application/json", policy, [&](const auto&, std::string_view piece) {
      body.append(piece);
      return true;
    });
    if (!head) {
      remembered = head.error();
      continue;
    }
    if (head->status == 204) return std::nullopt;
    // Records no error, so if every endpoint ends here the general message after the loop is
    // returned.
    if (!isSuccess(head->status)) continue;
    auto value = parseBody(body);
    // A body that is not JSON ends the whole check, unlike a manifest that readManifest refuses.
    if (!value) return std::unexpected(value.error());
    auto read = readManifest(*value);
    if (!read) {
      remembered = read.error();
      continue;
    }
    // Forgets failures of earlier endpoints, which would otherwise be returned after the loop
    // despite a good manifest.
    remembered.reset();
    manifest = std::move(*read);
    break;
  }
  if (remembered) return std::unexpected(*remembered);
  if (!manifest) return std::unexpected("Could not fetch a valid release JSON from the remote");

  auto download = selectDownload(*manifest, platformKeys(config.platform));
  if (!download) return std::unexpected(download.error());
  // An equal version is no update either. An error from selectDownload comes first, even if the
  // manifest is no newer.
  if (manifest->version <= *current) return std::nullopt;
  return Update{config.currentVersion, std::move(*manifest), std::move(*download)};
}

}  // namespace nubo::update
