/*
 * Unpacks a ZIP held in memory into a folder through libzip. It walks the entries twice: the first
 * pass judges names and types and collects the names, the second creates folders and writes files
 * from that list. Merging the passes would leave earlier files behind when a later entry is
 * refused. Errors travel back as text, and the smart pointers close libzip's handles on early
 * returns.
 */
#include "zip_extract.h"

#include <fmt/format.h>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <zip.h>

#include "working_files.h"

namespace nubo::update {
namespace {

// Discarding closes the archive without writing anything back, which suits one opened read-only.
struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

std::expected<Archive, std::string> openArchive(signature::ByteView bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It reads from the caller's bytes, so they must
  // outlive the archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    // libzip takes over the source only when the open succeeds; after a failure it still belongs
    // to this function.
    if (source) zip_source_free(source);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    return std::unexpected(message);
  }
  zip_error_fini(&error);
  return Archive(archive);
}

// For entries made on Unix, the upper 16 bits of the attributes hold the file mode: 0xA1FF0000
// gives 0120777, whose type bits 0120000 mean a symbolic link.
bool isSymlink(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  return zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX &&
         ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

std::expected<signature::Bytes, std::string> readEntry(zip_t* archive, zip_uint64_t index) {
  std::unique_ptr<zip_file_t, EntryClose> entry(zip_fopen_index(archive, index, 0));
  if (!entry) return std::unexpected(std::string(zip_strerror(archive)));
  signature::Bytes content;
  std::uint8_t buffer[64 * 1024];
  while (true) {
    zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
    if (n < 0) return std::unexpected(std::string(zip_file_strerror(entry.get())));
    if (n == 0) return content;
    content.insert(content.end(), buffer, buffer + n);
  }
}

}  // namespace

bool staysInside(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  // Compares whole steps, so "a..b/c" passes, while "a/../b" drops "a/" and then fails on "..". A
  // trailing separator leaves an empty last step, which is accepted.
  while (true) {
    std::size_t end = name.find_first_of("/\\");
    if (name.substr(0, end) == "..") return false;
    if (end == std::string_view::npos) return true;
    name.remove_prefix(end + 1);
  }
}

std::expected<void, std::string> extractZip(signature::ByteView bytes, const std::filesystem::path& folder) {
  auto archive = openArchive(bytes);
  if (!archive) return std::unexpected(archive.error());
  zip_t* zip = archive->get();
  zip_int64_t count = zip_get_num_entries(zip, 0);

  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    if (!name) return std::unexpected(std::string(zip_strerror(zip)));
    if (!staysInside(name) || isSymlink(zip, static_cast<zip_uint64_t>(i))) {
      return std::unexpected(fmt::format("the archive entry \"{}\" would leave the update's working folder", name));
    }
    names.emplace_back(name);
  }

  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    std::filesystem::path target = folder / name;
    bool isFolder = name.ends_with('/') || name.ends_with('\\');
    std::error_code error;
    // An archive may list "a/b.txt" without an entry for "a/", so a file's parent folders are made
    // here too.
    std::filesystem::create_directories(isFolder ? target : target.parent_path(), error);
    if (error) return std::unexpected(fmt::format("cannot create folder {}: {}", target.string(), error.message()));
    if (isFolder) continue;
    auto content = readEntry(zip, static_cast<zip_uint64_t>(i));
    if (!content) return std::unexpected(content.error());
    // The target must not exist yet, so a second entry for the same path ends the extraction with
    // an error; files already written stay.
    if (auto written = writeNewFile(target, *content); !written) return written;
  }
  return {};
}

}  // namespace nubo::update
