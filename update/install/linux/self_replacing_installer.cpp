#include "self_replacing_installer.h"

#include <cerrno>
#include <fmt/format.h>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "elf_check.h"
#include "update/install/file_kind.h"
#include "update/install/working_files.h"

namespace nubo::update::linux_install {
namespace {

bool isPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

InstallFailure systemFailure(std::string_view what, const std::filesystem::path& path) {
  InstallFailureReason reason = isPermissionError(errno) ? InstallFailureReason::folderNotWritable : InstallFailureReason::other;
  return InstallFailure{reason, systemError(what, path)};
}

// Closes the descriptor and removes the half-written file unless it was handed on.
class PartFile {
 public:
  PartFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }
  void keep() { kept_ = true; }

 private:
  int fd_;
  std::string path_;
  bool kept_ = false;
};

std::expected<void, InstallFailure> writeAll(const PartFile& part, signature::ByteView bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    ssize_t n = ::write(part.fd(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(systemFailure("cannot write file", part.path()));
    written += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

SelfReplacingInstaller::SelfReplacingInstaller(std::filesystem::path program) : program_(std::move(program)) {}

std::expected<Installed, InstallFailure> SelfReplacingInstaller::install(std::string_view version, signature::ByteView file,
                                                                         const std::filesystem::path&) {
  auto kind = recogniseFile(file);
  if (!kind) return std::unexpected(InstallFailure{.text = kind.error()});
  if (*kind != FileKind::elf) return std::unexpected(InstallFailure{.text = "invalid updater binary format"});
  if (auto runnable = checkRunnableElf(file); !runnable) return std::unexpected(InstallFailure{.text = runnable.error()});

  struct stat old{};
  if (::stat(program_.c_str(), &old) != 0) return std::unexpected(systemFailure("cannot read", program_));
  const std::filesystem::path folder = program_.parent_path();

  // Hidden, and named after the version, so that a file left by a killed update says what it was.
  std::string pattern = (folder / fmt::format(".{}-{}-XXXXXX", program_.filename().string(), version)).string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(systemFailure("cannot create a file in", folder));
  PartFile part(fd, pattern);
  if (auto written = writeAll(part, file); !written) return std::unexpected(written.error());
  // The new program gets the old one's permissions, and may always be run by its owner.
  if (::fchmod(part.fd(), (old.st_mode & 07777) | S_IXUSR) != 0) {
    return std::unexpected(systemFailure("cannot make executable", part.path()));
  }
  // On disk before the rename makes it the program, so a crash cannot leave an empty program.
  if (::fsync(part.fd()) != 0 || part.close() != 0) return std::unexpected(systemFailure("cannot write file", part.path()));
  if (::rename(part.path().c_str(), program_.c_str()) != 0) return std::unexpected(systemFailure("cannot replace", program_));
  part.keep();
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);  // the rename itself reaches the disk; failing here changes nothing already done
    ::close(dir);
  }
  return Installed{program_};
}

}  // namespace nubo::update::linux_install
