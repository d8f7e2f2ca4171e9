#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "remote_error.h"
#include "sync/crypto/bytes.h"

// Where the encrypted files of an account live: a WebDAV server or a folder that a file-sync
// service carries. Paths are relative to the store's root, with '/' between parts; the layout
// (remote_layout.h) makes them.
namespace nubo::sync::remote {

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
  // Creates the folder; one already there is fine.
  virtual std::expected<void, RemoteError> makeFolder(const std::string& path) = 0;
  // Writes a new file whole or not at all: a reader sees either nothing or every byte under
  // `path`, never part of it. A file already there is left alone (AlreadyExists), so an
  // immutable file can never be replaced.
  virtual std::expected<void, RemoteError> create(const std::string& path, const Bytes& bytes) = 0;
};

}  // namespace nubo::sync::remote
