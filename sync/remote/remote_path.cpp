/*
 * Walks a path part by part and refuses it at the first bad one; a leading, trailing or doubled
 * slash shows up as an empty part, so "/a", "a/" and "a//b" all fail.
 */
#include "remote_path.h"

namespace nubo::sync::remote {

bool isInsideRoot(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace nubo::sync::remote
