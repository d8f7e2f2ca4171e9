/*
 * Creates the folder and files an update works with, using system calls directly so that existing
 * names are refused and permissions are set at creation. Failures come back as text built by
 * systemError from errno.
 */
#include "working_files.h"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo::update {
namespace {

constexpr std::string_view kRandomChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string randomSuffix() {
  std::random_device source;
  // Both bounds are included, so the last index is the size minus one: 0 to 61 for these 62
  // characters.
  std::uniform_int_distribution<std::size_t> pick(0, kRandomChars.size() - 1);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kRandomChars[pick(source)];
  return suffix;
}

// Owns one file descriptor and closes it on every way out; a negative number means there is
// nothing to close.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Gives up ownership so that the caller can check the result of close and the destructor does
  // not close the same number again.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

// Reads errno, so it has to be called straight after the failed system call, before another one
// can change it.
std::string systemError(std::string_view what, const std::filesystem::path& path) {
  return fmt::format("{} {}: {}", what, path.string(), std::strerror(errno));
}

std::expected<std::filesystem::path, std::string> createWorkingFolder(const std::filesystem::path& temp,
                                                                      std::string_view product, std::string_view version) {
  // A name that is taken already is never reused; another random suffix is tried instead.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path folder = temp / fmt::format("{}-{}-updater-{}", product, version, randomSuffix());
    // mkdir checks and creates in one step, so two processes cannot both obtain the same folder.
    // Mode 0700 keeps other users out.
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
    // Only a taken name is worth another attempt; a missing parent or a denied permission would
    // fail again.
    if (errno != EEXIST) return std::unexpected(systemError("cannot create folder", folder));
  }
  return std::unexpected(fmt::format("cannot create a working folder in {}: every name tried exists", temp.string()));
}

std::expected<void, std::string> writeNewFile(const std::filesystem::path& path, signature::ByteView bytes) {
  // O_EXCL makes an existing path an error, even when it is a symbolic link, so nothing is
  // overwritten or followed.
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) return std::unexpected(systemError("cannot create file", path));
  // One write may take fewer bytes than offered: if 400 of 1000 are taken, the next turn starts at
  // byte 400. Empty input skips the loop and leaves an empty file.
  for (std::size_t written = 0; written < bytes.size();) {
    ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(systemError("cannot write file", path));
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on closing, so this result counts as well.
  if (::close(file.release()) != 0) return std::unexpected(systemError("cannot write file", path));
  return {};
}

std::expected<void, std::string> makeExecutable(const std::filesystem::path& path) {
  struct stat info{};
  // The mask keeps the permission bits and drops the file type: 0600 becomes 0700. If stat fails,
  // chmod is not tried and errno still describes the stat.
  if (::stat(path.c_str(), &info) != 0 || ::chmod(path.c_str(), (info.st_mode & 07777) | S_IXUSR) != 0) {
    return std::unexpected(systemError("cannot make executable", path));
  }
  return {};
}

}  // namespace nubo::update
