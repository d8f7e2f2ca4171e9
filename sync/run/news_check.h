#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <utility>

#include "sync/remote/remote_store.h"

namespace nubo::sync {

// A look at the place between passes: is there a change file of another device that this
// device has not taken yet? It lists the devices' folders and asks about one file per other
// device, the one after the last applied: an idle device costs the server one small listing
// and one small request per other device, where a pass lists every file of every device.
class NewsCheck {
 public:
  // True when a pass would bring something in: a device's next file is there and is not the
  // one this check answered true for before. A file a pass could not take (a sync client still
  // bringing it in, a damaged one) counts again only once its size changes.
  std::expected<bool, remote::RemoteError> anyNews(remote::RemoteStore& store, const std::string& self,
                                                   const std::map<std::string, std::uint64_t>& appliedUpTo);

 private:
  // Per device: the number and size of the next file when it last counted as news.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> counted_;
};

}  // namespace nubo::sync
