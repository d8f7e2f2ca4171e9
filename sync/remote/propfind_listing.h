#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "remote_store.h"

namespace nubo::sync::remote {

// The entries of a WebDAV multistatus answer to PROPFIND with Depth 1 on `folderPath` (the URL
// path of the folder, percent-encoded as sent). Each href, absolute URL or absolute path, is
// decoded to its last part; the folder's own entry is left out. Text for people when the
// answer is not a multistatus document.
std::expected<std::vector<RemoteEntry>, std::string> parsePropfindListing(std::string_view xml, std::string_view folderPath);

}  // namespace nubo::sync::remote
