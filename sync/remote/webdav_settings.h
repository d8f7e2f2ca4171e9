#pragma once

#include <chrono>
#include <string>

namespace nubo::sync::remote {

struct WebDavSettings {
  std::string url;       // https://host/path/ : the folder that holds (or will hold) nubo-sync/
  std::string user;
  std::string password;  // handed in from the secret store, never written anywhere
  std::string userAgent;
  std::string trustedCaFile;  // empty: the system's trust store
  std::chrono::seconds connectTimeout{15};
  // A transfer during which no byte moves for this long has failed: a server that vanished
  // without closing the connection must not hold a sync pass forever.
  std::chrono::seconds stallTimeout{30};
};

}  // namespace nubo::sync::remote
