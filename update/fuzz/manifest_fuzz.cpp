// The update manifest reader on any JSON a server could send: it answers a manifest or an
// error, never throws, and a manifest it accepts keeps the document as received.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (json.is_discarded()) return 0;
  const auto manifest = nubo::update::readManifest(json);
  if (!manifest) return 0;
  if (manifest->raw != json) std::abort();
  if (manifest->flat.has_value() == !manifest->platforms.empty() && manifest->flat) std::abort();
  const auto download = nubo::update::selectDownload(*manifest, {"linux-x86_64-deb", "linux-x86_64"});
  if (manifest->flat && !download) std::abort();
  return 0;
}
