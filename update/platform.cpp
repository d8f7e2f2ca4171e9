/*
 * Names the running build the way the manifest does: system and processor are fixed by the
 * preprocessor, and an unlisted processor stops compilation.
 */
#include "platform.h"

#include "update/build_config.h"

namespace nubo::update {
namespace {

#if defined(_WIN32)
constexpr const char* kTarget = "windows";
#elif defined(__APPLE__)
constexpr const char* kTarget = "darwin";
#else
// Any system that is neither Windows nor Apple counts as linux.
constexpr const char* kTarget = "linux";
#endif

#if defined(__x86_64__) || defined(_M_X64)
constexpr const char* kArch = "x86_64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr const char* kArch = "x86";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* kArch = "aarch64";
#elif defined(__arm__) || defined(_M_ARM)
constexpr const char* kArch = "arm";
#else
#error "the release manifest names no builds for this processor"
#endif

}  // namespace

Platform buildPlatform() { return Platform{kTarget, kArch, build::kInstallerKind}; }

// For windows, x86_64 and nsis this gives "windows-x86_64-nsis", then "windows-x86_64".
std::vector<std::string> platformKeys(const Platform& platform) {
  std::string base = platform.target + "-" + platform.arch;
  if (platform.installerKind.empty()) return {base};
  return {base + "-" + platform.installerKind, base};
}

}  // namespace nubo::update
