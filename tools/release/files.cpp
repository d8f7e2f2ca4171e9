/*
 * Reads and writes whole files for the release commands and reports failures as text with the
 * system's reason. Both writers open a descriptor with their own flags and hand it to writeAll,
 * which owns it from then on and closes it on success and failure alike. readPassword builds on
 * readFile.
 */
#include "files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace nubo::release {
namespace {

// Reads errno, so it has to run before another call can change that value; writeAll therefore
// builds its message before closing.
std::string failure(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

std::expected<void, std::string> writeAll(int fd, const std::string& content, const std::filesystem::path& path) {
  for (std::size_t done = 0; done < content.size();) {
    // write() may take only a part: if 4 of 10 bytes go out, the next round sends 6 from offset 4.
    // Empty content skips the loop and leaves an empty file.
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string error = failure("cannot write", path);
      ::close(fd);
      return std::unexpected(error);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return std::unexpected(failure("cannot write", path));
  return {};
}

}  // namespace

std::expected<std::string, std::string> readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(failure("cannot read", path));
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return std::unexpected(failure("cannot read", path));
  return content.str();
}

std::expected<void, std::string> writeNewFile(const std::filesystem::path& path, const std::string& content, bool ownerOnly) {
  // O_EXCL fails if the path exists, and the mode applies from the moment of creation, so no later
  // chmod is needed.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0644);
  if (fd < 0) return std::unexpected(failure("cannot create", path));
  return writeAll(fd, content, path);
}

std::expected<void, std::string> writeFile(const std::filesystem::path& path, const std::string& content) {
  // The mode counts only when the file is created; one that is replaced keeps its permissions.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(failure("cannot create", path));
  return writeAll(fd, content, path);
}

std::expected<std::optional<std::string>, std::string> readPassword(const std::optional<std::string>& passwordFile) {
  // No password file is a success without a password, not an error.
  if (!passwordFile) return std::nullopt;
  auto content = readFile(*passwordFile);
  if (!content) return std::unexpected(content.error());
  // "abc\r\nxyz" gives "abc"; without a line end the whole text is kept.
  std::string password = content->substr(0, content->find_first_of("\r\n"));
  if (password.empty()) return std::unexpected("the password file " + *passwordFile + " holds no password on its first line");
  return password;
}

}  // namespace nubo::release
