#pragma once

#include <filesystem>

#include "remote_store.h"

namespace nubo::sync::remote {

// A plain folder, typically one a file-sync service carries between machines. A new file is
// written under a temporary name, flushed to disk, then linked under its final name, which
// fails rather than replaces when the name is taken; so a sync client never picks up half a
// file, and two devices creating the account at once cannot overwrite each other.
class FolderStore final : public RemoteStore {
 public:
  explicit FolderStore(std::filesystem::path root);

  std::expected<std::vector<RemoteEntry>, RemoteError> list(const std::string& folder) override;
  std::expected<Bytes, RemoteError> read(const std::string& path) override;
  std::expected<std::optional<std::uint64_t>, RemoteError> fileSize(const std::string& path) override;
  std::expected<void, RemoteError> makeFolder(const std::string& path) override;
  std::expected<void, RemoteError> create(const std::string& path, const Bytes& bytes) override;
  std::expected<void, RemoteError> remove(const std::string& path) override;

 private:
  std::expected<std::filesystem::path, RemoteError> resolve(const std::string& path) const;

  std::filesystem::path root_;
};

}  // namespace nubo::sync::remote
