/*
 * Keeps sync files in a mounted folder through POSIX calls and std::filesystem. Each store
 * operation first sends its path through resolve, then turns a system error into a RemoteError.
 * The order of steps matters in create: the temporary is written and flushed, then named, and then
 * the parent folder is flushed, so the final name appears only on complete content.
 */
#include "folder_store.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "remote_layout.h"
#include "remote_path.h"

namespace nubo::sync::remote {
namespace fs = std::filesystem;
namespace {

// ENOTDIR counts as not found because a file stands where the path needs a folder. Codes without a
// case of their own, such as EIO, become Local.
RemoteError fromErrno(int error, const std::string& what) {
  const std::string text = what + ": " + std::strerror(error);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return {RemoteErrorKind::NotFound, text};
    case EEXIST:
      return {RemoteErrorKind::AlreadyExists, text};
    case EACCES:
    case EPERM:
    case EROFS:
      return {RemoteErrorKind::Forbidden, text};
    case ENOSPC:
    case EDQUOT:
      return {RemoteErrorKind::InsufficientStorage, text};
    default:
      return {RemoteErrorKind::Local, text};
  }
}

// Closes the descriptor on every way out of a scope. Copies are forbidden because two owners would
// close the same number twice, possibly after the system had given it to another file. The -1 of a
// failed open can be held and is not closed.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A new directory entry is sure to survive a power loss only once the folder itself is flushed.
// Failure is ignored: the file already has its name by then, and some file systems refuse to flush
// a folder.
void syncFolder(const fs::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// O_EXCL makes an existing file of that name an error, so its content is never mixed with the new
// bytes.
std::expected<void, RemoteError> writeAndFlush(const fs::path& file, const Bytes& bytes) {
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return std::unexpected(fromErrno(errno, "cannot create " + file.string()));
  // write may take fewer bytes than offered, so done advances by what was taken. An interrupted
  // call is repeated from the same place.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(fromErrno(errno, "cannot write " + file.string()));
    done += static_cast<std::size_t>(n);
  }
  // The flush has to come before the file gets its final name; otherwise a crash could leave that
  // name on missing or partial content.
  if (::fsync(fd.get()) != 0) return std::unexpected(fromErrno(errno, "cannot flush " + file.string()));
  return {};
}

// Gives the finished file its name without ever replacing another. A hard link does that on
// every POSIX file system; where links are not supported (FAT on a stick, some network drives),
// rename with "no replace".
std::expected<void, RemoteError> publishNoReplace(const fs::path& temporary, const fs::path& final) {
  if (::link(temporary.c_str(), final.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return {};
  }
  // Only errors that can mean links do not work here go on to the rename. A taken name gives
  // EEXIST and returns at once as AlreadyExists.
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) {
    return std::unexpected(fromErrno(errno, "cannot name " + final.string()));
  }
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) != 0) {
    return std::unexpected(fromErrno(errno, "cannot name " + final.string()));
  }
  return {};
}

}  // namespace

FolderStore::FolderStore(fs::path root) : root_(std::move(root)) {}

std::expected<fs::path, RemoteError> FolderStore::resolve(const std::string& path) const {
  // The check must precede the join: if the right side is an absolute path, the / operator drops
  // root_ altogether.
  if (!isInsideRoot(path)) return std::unexpected(RemoteError{RemoteErrorKind::Local, "not a path inside the sync folder: " + path});
  return root_ / path;
}

std::expected<std::vector<RemoteEntry>, RemoteError> FolderStore::list(const std::string& folder) {
  auto where = resolve(folder);
  if (!where) return std::unexpected(where.error());
  std::vector<RemoteEntry> entries;
  std::error_code error;
  fs::directory_iterator it(*where, error);
  if (error) return std::unexpected(fromErrno(error.value(), "cannot list " + where->string()));
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return std::unexpected(fromErrno(error.value(), "cannot list " + where->string()));
    // An entry whose kind cannot be read, such as one removed meanwhile, is listed as not a folder
    // and does not fail the whole listing.
    std::error_code kindError;
    entries.push_back(RemoteEntry{it->path().filename().string(), it->is_directory(kindError)});
  }
  // A failed increment makes the iterator equal to end, so the loop stops before its own check.
  // This one keeps a partial listing from passing as complete.
  if (error) return std::unexpected(fromErrno(error.value(), "cannot list " + where->string()));
  return entries;
}

std::expected<Bytes, RemoteError> FolderStore::read(const std::string& path) {
  auto where = resolve(path);
  if (!where) return std::unexpected(where.error());
  FileDescriptor fd(::open(where->c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(fromErrno(errno, "cannot open " + where->string()));
  Bytes bytes;
  std::uint8_t buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(fromErrno(errno, "cannot read " + where->string()));
    if (n == 0) return bytes;
    // The limit is tested on the bytes actually read, before they are stored, so it also holds for
    // a file that grows during the read. Exactly kMaxFileSize bytes still pass.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
      return std::unexpected(RemoteError{RemoteErrorKind::ServerFault, where->string() + " is too large to be a sync file"});
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

// A missing path and anything other than a regular file both give an empty optional, not an error.
// stat follows symbolic links, so the size is that of the target.
std::expected<std::optional<std::uint64_t>, RemoteError> FolderStore::fileSize(const std::string& path) {
  auto where = resolve(path);
  if (!where) return std::unexpected(where.error());
  struct stat info{};
  if (::stat(where->c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return std::unexpected(fromErrno(errno, "cannot look at " + where->string()));
  }
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::expected<void, RemoteError> FolderStore::makeFolder(const std::string& path) {
  auto where = resolve(path);
  if (!where) return std::unexpected(where.error());
  // An existing name counts as success, so the call can be repeated. mkdir makes one level only,
  // so the parent must already exist.
  if (::mkdir(where->c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(fromErrno(errno, "cannot create " + where->string()));
  return {};
}

std::expected<void, RemoteError> FolderStore::create(const std::string& path, const Bytes& bytes) {
  auto final = resolve(path);
  // Both paths are resolved before anything is written, so a refused path leaves no file behind.
  auto temporary = resolve(temporaryPathFor(path));
  if (!final) return std::unexpected(final.error());
  if (!temporary) return std::unexpected(temporary.error());
  auto written = writeAndFlush(*temporary, bytes);
  if (written) written = publishNoReplace(*temporary, *final);
  // A temporary left by a failure is removed; one left by a crash is ignored by every reader.
  ::unlink(temporary->c_str());
  if (!written) return written;
  syncFolder(final->parent_path());
  return {};
}

std::expected<void, RemoteError> FolderStore::remove(const std::string& path) {
  auto where = resolve(path);
  if (!where) return std::unexpected(where.error());
  // A file already gone counts as removed, which lets two devices delete the same one.
  if (::unlink(where->c_str()) != 0 && errno != ENOENT) return std::unexpected(fromErrno(errno, "cannot remove " + where->string()));
  return {};
}

}  // namespace nubo::sync::remote
