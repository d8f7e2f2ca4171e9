/*
 * Asks the store about the one file per other device that a pass would apply next, and remembers
 * what it has already reported. It returns at the first news, so devices later in the listing are
 * neither asked about nor recorded until a later call.
 */
#include "news_check.h"

#include "sync/remote/remote_layout.h"

namespace nubo::sync {

std::expected<bool, remote::RemoteError> NewsCheck::anyNews(remote::RemoteStore& store, const std::string& self,
                                                            const std::map<std::string, std::uint64_t>& appliedUpTo) {
  auto devices = store.list(std::string(remote::kSyncFolder));
  if (!devices) return std::unexpected(devices.error());
  for (const remote::RemoteEntry& entry : *devices) {
    if (!entry.folder || entry.name == self || !remote::isDeviceId(entry.name)) continue;
    const auto applied = appliedUpTo.find(entry.name);
    // With nothing applied the next number is 1; after 7 it is 8.
    const std::uint64_t next = (applied == appliedUpTo.end() ? 0 : applied->second) + 1;
    auto size = store.fileSize(remote::changePath(entry.name, next));
    if (!size) return std::unexpected(size.error());
    if (!*size) continue;
    const std::pair file{next, **size};
    // A file seen for the first time is news. File 8 at 500 bytes is reported once, then passed
    // over until its size differs or the next number moves on.
    auto [known, added] = counted_.try_emplace(entry.name, file);
    if (!added && known->second == file) continue;
    known->second = file;
    return true;
  }
  return false;
}

}  // namespace nubo::sync
