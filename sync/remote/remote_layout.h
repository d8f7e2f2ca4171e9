#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where things are on the server or in the shared folder:
//
//   nubo-sync/account                          the account file, written once by the first device
//   nubo-sync/<device id>/<number>.nubo-change  one batch of that device's changes, encrypted,
//                                             never changed after it is written; the number is
//                                             zero-padded to 16 digits so names sort by number
//
// Uploads go first to a temporary name that starts with '.' and ends in ".part" in the same
// folder. A reader only takes names that match the patterns above exactly, so temporary files
// and the conflict or partial copies file-sync clients leave beside a file ("... (1).nubo-change",
// "....sync-conflict-....nubo-change", ".syncthing.*.tmp", "~..." ) are all passed over.
namespace nubo::sync::remote {

inline constexpr std::string_view kSyncFolder = "nubo-sync";

std::string accountPath();
std::string deviceFolder(const std::string& deviceId);
std::string changePath(const std::string& deviceId, std::uint64_t number);
// A name for an upload in progress beside `path`: a reader never takes it for a real file.
std::string temporaryPathFor(const std::string& path);

// Whether a name is one temporaryPathFor gives: an upload this device began and never finished.
bool isTemporaryName(std::string_view fileName);

// Device ids are lower-case hex, 16 to 64 digits.
bool isDeviceId(std::string_view name);
// The batch number of a change file's name, or nullopt for every other name.
std::optional<std::uint64_t> changeNumber(std::string_view fileName);

}  // namespace nubo::sync::remote
