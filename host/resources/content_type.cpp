#include "host/resources/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace nubo::resources {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> typesByExtension{{
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"css", "text/css"},
    {"svg", "image/svg+xml"},
    {"mp3", "audio/mpeg"},
    {"png", "image/png"},
    {"ico", "image/x-icon"},
    {"json", "application/json"},
    {"woff2", "font/woff2"},
    {"md", "text/markdown"},
    {"txt", "text/plain"},
}};

// The text after the last dot of the last path segment, in lower case; empty if none.
std::string extensionOf(std::string_view path) {
  const auto segment = path.substr(path.rfind('/') + 1);  // npos + 1 == 0: the whole path
  const auto dot = segment.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(segment.substr(dot + 1));
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension;
}

std::string typeForExtension(std::string_view extension) {
  const auto it = std::ranges::find(typesByExtension, extension, &std::pair<std::string_view, std::string_view>::first);
  return std::string(it == typesByExtension.end() ? "application/octet-stream" : it->second);
}

// An ID3v2 tag (which MP3 files may start with), or an MPEG audio frame header: 11 sync
// bits, then a version, layer, bitrate and sample rate that are not reserved or invalid.
bool isMpegAudio(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 5 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
    return bytes[3] >= 2 && bytes[3] <= 4 && bytes[4] != 0xFF;
  }
  if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  const int version = (bytes[1] >> 3) & 0x3;
  const int layer = (bytes[1] >> 1) & 0x3;
  const int bitrate = bytes[2] >> 4;
  const int sampleRate = (bytes[2] >> 2) & 0x3;
  return version != 0x1 && layer != 0x0 && bitrate != 0xF && sampleRate != 0x3;
}

}  // namespace

std::string contentType(std::string_view path, std::span<const std::uint8_t> bytes) {
  const std::string extension = extensionOf(path);
  if (extension == "svg") return typeForExtension(extension);
  if (isMpegAudio(bytes)) return "audio/mpeg";
  return typeForExtension(extension);
}

}  // namespace nubo::resources
