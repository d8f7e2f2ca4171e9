#pragma once

#include <expected>
#include <string>

#include "signature/bytes.h"

namespace nubo::update {

enum class FileKind { zip, executable, windowsInstaller };

// Tells a downloaded update by its first bytes: a zip archive, an executable ("MZ") or a
// Windows Installer package; anything else is "invalid updater binary format".
std::expected<FileKind, std::string> recogniseFile(signature::ByteView file);

}  // namespace nubo::update
