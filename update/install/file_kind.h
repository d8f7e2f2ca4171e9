#pragma once

#include <expected>
#include <string>

#include "signature/bytes.h"

namespace nubo::update {

enum class FileKind { zip, executable, windowsInstaller, debianPackage, elf };

// Tells a downloaded update by its first bytes: a zip archive, a Windows executable ("MZ"), a
// Windows Installer package, a Debian package or an ELF program; anything else is
// "invalid updater binary format". A Debian package is read as far as its member list, so an
// `ar` archive that is cut short or holds something else is refused with its own reason.
std::expected<FileKind, std::string> recogniseFile(signature::ByteView file);

}  // namespace nubo::update
