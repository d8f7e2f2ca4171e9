/*
 * Tells a file's kind by comparing its leading bytes with known signatures, where the first match
 * decides. Only an ar archive is read further: its member headers are walked from one to the next,
 * and the names found must begin with the three a Debian package has. What the members contain is
 * not looked at.
 */
#include "file_kind.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace nubo::update {
namespace {

bool startsWith(signature::ByteView file, std::initializer_list<std::uint8_t> magic) {
  // The length test comes first, so a file shorter than the signature is a mismatch and is never
  // read past its end.
  return file.size() >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin());
}

constexpr std::string_view kArMagic = "!<arch>\n";
constexpr std::size_t kArHeaderSize = 60;

// The member names of an `ar` archive, in order, or why they cannot all be read. GNU ar ends
// names with "/"; the Debian tools write them without.
std::expected<std::vector<std::string>, std::string> arMembers(std::string_view archive) {
  std::vector<std::string> names;
  // The caller has already matched the magic, so the first header starts right behind it.
  std::size_t offset = kArMagic.size();
  while (offset < archive.size()) {
    if (archive.size() - offset < kArHeaderSize) return std::unexpected("the package is cut short inside a member header");
    std::string_view header = archive.substr(offset, kArHeaderSize);
    // Fields sit at fixed columns: the name at 0 to 15, the size at 48 to 57, the end mark at 58
    // and 59.
    if (header.substr(58, 2) != "`\n") return std::unexpected("the package has a damaged member header");
    std::string_view sizeField = header.substr(48, 10);
    std::size_t size = 0;
    auto parsed = std::from_chars(sizeField.data(), sizeField.data() + sizeField.size(), size);
    // Parsing stops at the padding, so "132" followed by spaces gives 132; a field that does not
    // start with a digit is refused.
    if (parsed.ec != std::errc() || parsed.ptr == sizeField.data()) return std::unexpected("the package has a damaged member size");
    std::string_view name = header.substr(0, 16);
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    if (name.ends_with('/')) name.remove_suffix(1);
    names.emplace_back(name);
    offset += kArHeaderSize;
    // Checked before the offset moves, so a huge announced size cannot carry it past the end.
    if (archive.size() - offset < size) return std::unexpected("the package is cut short inside the member " + names.back());
    // A member of 5 bytes advances the offset by 6. If the last one lacks its padding byte, the
    // offset lands one past the end and the loop simply finishes.
    offset += size + (size % 2);  // members start at even offsets
  }
  return names;
}

// A Debian package is an `ar` archive whose members begin with debian-binary, then the
// control archive, then the data archive, each tar optionally compressed.
std::expected<FileKind, std::string> recogniseDebianPackage(std::string_view archive) {
  auto names = arMembers(archive);
  if (!names) return std::unexpected(names.error());
  auto isTar = [](const std::string& name, std::string_view stem) {
    // Accepts "control.tar" and "control.tar.xz" but not "control.tarx". The equality test goes
    // first, so the index is always inside a longer name.
    return name == stem || (name.starts_with(stem) && name[stem.size()] == '.');
  };
  const std::vector<std::string>& members = *names;
  // The order is fixed, but further members after the third are allowed.
  if (members.size() < 3 || members[0] != "debian-binary" || !isTar(members[1], "control.tar") ||
      !isTar(members[2], "data.tar")) {
    return std::unexpected("the ar archive is not a Debian package (debian-binary, control.tar, data.tar)");
  }
  return FileKind::debianPackage;
}

}  // namespace

std::expected<FileKind, std::string> recogniseFile(signature::ByteView file) {
  if (startsWith(file, {0x50, 0x4B, 0x03, 0x04}) || startsWith(file, {0x50, 0x4B, 0x05, 0x06}) ||
      startsWith(file, {0x50, 0x4B, 0x07, 0x08}) || startsWith(file, {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04})) {
    return FileKind::zip;
  }
  if (startsWith(file, {0x4D, 0x5A})) return FileKind::executable;
  if (startsWith(file, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) return FileKind::windowsInstaller;
  std::string_view text = signature::asText(file);
  if (text.starts_with(kArMagic)) return recogniseDebianPackage(text);
  if (startsWith(file, {0x7F, 'E', 'L', 'F'})) return FileKind::elf;
  return std::unexpected("invalid updater binary format");
}

}  // namespace nubo::update
