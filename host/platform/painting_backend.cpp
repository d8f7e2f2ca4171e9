/*
 * Sets WebKit's CPU painting variable when Mesa is told to use software or no render node can be
 * opened, unless the variable already exists.
 */
#include "host/platform/painting_backend.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace nubo::platform {
namespace {

// Mesa's reading of a boolean setting.
bool isTrue(std::string_view value) { return value == "1" || value == "true" || value == "yes" || value == "y"; }

bool hasUsableRenderNode(const std::filesystem::path& driFolder) {
  std::error_code error;
  // With the error code, a folder that is missing or unreadable gives an empty loop instead of an
  // exception, so it counts as having no GPU.
  for (const auto& entry : std::filesystem::directory_iterator(driFolder, error)) {
    if (entry.path().filename().string().starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return false;
}

}  // namespace

bool glIsSoftware(const std::filesystem::path& driFolder, const char* alwaysSoftware) {
  if (alwaysSoftware != nullptr && isTrue(alwaysSoftware)) return true;
  return !hasUsableRenderNode(driFolder);
}

void paintOnCpuWhereGlIsSoftware() {
  constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
  // Any existing value counts as a choice, even "0" or an empty one.
  if (std::getenv(kCpuPainting) != nullptr) return;
  if (glIsSoftware("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE"))) setenv(kCpuPainting, "1", /*overwrite=*/0);
}

}  // namespace nubo::platform
