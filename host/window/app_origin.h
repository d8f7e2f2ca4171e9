#pragma once

#include <string_view>

namespace nubo::window {

// The UI is served from a scheme of our own, so its origin can never be a web site's.
inline constexpr const char* kScheme = "nubo";
inline constexpr std::string_view kOrigin = "nubo://localhost";
inline constexpr const char* kStartUri = "nubo://localhost/index.html";

inline bool isAppUri(std::string_view uri) {
  return uri.starts_with(kOrigin) && (uri.size() == kOrigin.size() || uri[kOrigin.size()] == '/');
}

}  // namespace nubo::window
