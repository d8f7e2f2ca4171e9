#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <expected>
#include <string>
#include <vector>

#include "remote_error.h"
#include "sync/crypto/bytes.h"

// Where the encrypted files of an account live: a WebDAV server or a folder that a file-sync
// service carries. Paths are relative to the store's root, with '/' between parts; the layout
// (remote_layout.h) makes them.
namespace nubo::sync::remote {

// The largest file a store reads: far above any batch, and small enough that a hostile server
// or a stray file in the folder cannot make the program swallow all memory.
inline constexpr std::size_t kMaxFileSize = 64u << 20;

struct RemoteEntry {
  std::string name;
  bool folder = false;
};

class RemoteStore {
 public:
  virtual ~RemoteStore() = default;
  // The entries directly inside `folder`; NotFound when it does not exist.
  virtual std::expected<std::vector<RemoteEntry>, RemoteError> list(const std::string& folder) = 0;
  virtual std::expected<Bytes, RemoteError> read(const std::string& path) = 0;
  // The size of the file at `path`, nullopt when none is there: one small request, for looking
  // in between passes.
  virtual std::expected<std::optional<std::uint64_t>, RemoteError> fileSize(const std::string& path) = 0;
  // Creates the folder; one already there is fine.
  virtual std::expected<void, RemoteError> makeFolder(const std::string& path) = 0;
  // Writes a new file whole or not at all: a reader sees either nothing or every byte under
  // `path`, never part of it. A file already there is left alone (AlreadyExists), so an
  // immutable file can never be replaced.
  virtual std::expected<void, RemoteError> create(const std::string& path, const Bytes& bytes) = 0;
  // Removes a file; one already gone is fine.
  virtual std::expected<void, RemoteError> remove(const std::string& path) = 0;
};

}  // namespace nubo::sync::remote
