#include "file_kind.h"

#include <algorithm>
#include <initializer_list>

namespace nubo::update {
namespace {

bool startsWith(signature::ByteView file, std::initializer_list<std::uint8_t> magic) {
  return file.size() >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin());
}

}  // namespace

std::expected<FileKind, std::string> recogniseFile(signature::ByteView file) {
  if (startsWith(file, {0x50, 0x4B, 0x03, 0x04}) || startsWith(file, {0x50, 0x4B, 0x05, 0x06}) ||
      startsWith(file, {0x50, 0x4B, 0x07, 0x08}) || startsWith(file, {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04})) {
    return FileKind::zip;
  }
  if (startsWith(file, {0x4D, 0x5A})) return FileKind::executable;
  if (startsWith(file, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) return FileKind::windowsInstaller;
  return std::unexpected("invalid updater binary format");
}

}  // namespace nubo::update
