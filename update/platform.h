#pragma once

#include <string>
#include <vector>

// Which build of the program this is, as the release manifest names builds.
namespace nubo::update {

struct Platform {
  std::string target;         // "linux", "darwin" or "windows"
  std::string arch;           // "x86", "x86_64", "arm" or "aarch64"
  std::string installerKind;  // "deb", "rpm", "appimage", "msi", "nsis", or empty for none
};

// This program: operating system and processor from the compiler, the installer kind as
// packaging recorded it in the build.
Platform buildPlatform();

// The keys under which the manifest's `platforms` are looked up, best first:
// target-arch-kind (left out without an installer kind), then target-arch.
std::vector<std::string> platformKeys(const Platform& platform);

}  // namespace nubo::update
