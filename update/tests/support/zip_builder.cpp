/*
 * Builds an archive with libzip in a scratch file, reads it back as bytes and removes the file.
 * The file name is fixed, so simultaneous calls need different scratch folders.
 */
#include "zip_builder.h"

#include <stdexcept>

#include <sys/stat.h>
#include <zip.h>

#include "testing/temp_folder.h"

namespace nubo::update::testing {

std::string makeZip(const std::vector<ZipEntry>& entries, const std::filesystem::path& scratch) {
  std::filesystem::path path = scratch / "built.zip";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create a test zip");
  for (const ZipEntry& entry : entries) {
    // libzip reads the content in place, and only at zip_close(), so `entries` must stay unchanged
    // until then.
    zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      std::string message = "cannot add " + entry.name + ": " + zip_strerror(archive);
      // A failed add leaves the source with the caller; after a successful one the archive owns
      // it.
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error(message);
    }
    if (entry.symlink) {
      // The Unix mode sits in the upper 16 bits: 0120777 is 0xA1FF, stored as 0xA1FF0000.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close() leaves the archive open, so it still has to be freed.
    zip_discard(archive);
    throw std::runtime_error("cannot write the test zip");
  }
  std::string bytes = nubo::testing::readFile(path);
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace nubo::update::testing
