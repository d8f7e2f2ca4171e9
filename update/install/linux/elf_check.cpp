/*
 * Compares an ELF header with the processor, word size and byte order this program was compiled
 * for, then checks that the header tables and loadable segments lie inside the file. The order
 * matters: the size is tested before the header is copied out, and the segment table is proven to
 * fit before the loop reads its entries.
 */
#include "elf_check.h"

#include <cstring>
#include <elf.h>
#include <fmt/format.h>
#include <link.h>

namespace nubo::update::linux_install {
namespace {

#if defined(__x86_64__)
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__i386__)
constexpr unsigned kMachine = EM_386;
#elif defined(__aarch64__)
constexpr unsigned kMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr unsigned kMachine = EM_ARM;
#else
#error "no ELF machine number known for this processor"
#endif

constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// Copies the bytes because they may not be aligned for T. It checks no bounds: the caller must
// know that the whole T lies inside the file.
template <typename T>
T readAt(signature::ByteView file, std::size_t offset) {
  T value;
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

// Whether the table of `count` entries of `size` bytes at `offset` lies inside the file.
bool tableFits(signature::ByteView file, std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  // Dividing avoids the overflow that count times size could cause. In a file of 1000 bytes, a
  // table at 64 with 56-byte entries may hold 936 / 56 = 16 of them. A zero size divides by one
  // instead.
  return offset <= file.size() && count <= (file.size() - offset) / (size ? size : 1);
}

}  // namespace

std::expected<void, std::string> checkRunnableElf(signature::ByteView file) {
  // ElfW picks the 32- or 64-bit layout this program itself uses.
  using Header = ElfW(Ehdr);
  using Segment = ElfW(Phdr);
  if (file.size() < sizeof(Header) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
    return std::unexpected("the update is not a complete ELF program");
  }
  const auto header = readAt<Header>(file, 0);
  if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kByteOrder || header.e_machine != kMachine) {
    return std::unexpected("the update is a program for another kind of processor");
  }
  // Position-independent executables carry the type ET_DYN.
  if (header.e_type != ET_EXEC && header.e_type != ET_DYN) return std::unexpected("the update is an ELF file but not a program");
  // The entry size must match exactly because the loop below steps by sizeof(Segment). A file with
  // no section table, its offset and count both zero, passes.
  if (header.e_phnum == 0 || header.e_phentsize != sizeof(Segment) ||
      !tableFits(file, header.e_phoff, header.e_phnum, header.e_phentsize) ||
      !tableFits(file, header.e_shoff, header.e_shnum, header.e_shentsize)) {
    return std::unexpected("the update's program is cut short: its header tables run past the end");
  }
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    const auto segment = readAt<Segment>(file, header.e_phoff + i * sizeof(Segment));
    // Testing the offset first keeps the subtraction from wrapping around.
    if (segment.p_type == PT_LOAD && (segment.p_offset > file.size() || segment.p_filesz > file.size() - segment.p_offset)) {
      return std::unexpected(fmt::format("the update's program is cut short: segment {} runs past the end", i));
    }
  }
  return {};
}

}  // namespace nubo::update::linux_install
