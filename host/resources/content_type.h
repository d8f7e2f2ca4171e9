#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nubo::resources {

// The content type a resource is served with: an ".svg" path by its extension alone (an SVG
// is text and could begin with anything); otherwise the leading bytes when they show MPEG
// audio, else the path's extension; "application/octet-stream" for anything unknown.
std::string contentType(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace nubo::resources
