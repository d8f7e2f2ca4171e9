#include "host/resources/content_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nubo::resources {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The first four bytes of the kinds of frame header our encoder writes, and of an ID3 tag.
const std::string mpeg1Layer3("\xFF\xFB\xB0\x64", 4);     // MPEG-1 Layer III, 192 kbit/s, 44.1 kHz
const std::string mpeg2Layer3("\xFF\xF3\x84\xC4", 4);     // MPEG-2 Layer III, 64 kbit/s, 22.05 kHz
const std::string id3Tag("ID3\x04\x00\x00\x00\x00", 8);

TEST(ContentType, ByExtensionAfterSniffingForMpegAudio) {
  struct Case {
    std::string_view path;
    std::string content;
    std::string_view type;
  };
  const Case cases[] = {
      {"/index.html", "<!doctype html>", "text/html"},
      {"/assets/index-qMdoQXR4.js", "export {}", "text/javascript"},
      {"/assets/index-CSDFmTVN.css", "body{}", "text/css"},
      {"/icon.svg", "<svg/>", "image/svg+xml"},
      {"/icon.png", "\x89PNG", "image/png"},
      {"/favicon.ico", "", "image/x-icon"},
      {"/data.json", "{}", "application/json"},
      {"/font.woff2", "wOF2", "font/woff2"},
      {"/INDEX.HTML", "<p>", "text/html"},
      {"/archive.bin", "\x00\x01", "application/octet-stream"},
      {"/no-extension", "plain", "application/octet-stream"},
      {"/v1.2/readme", "a dot in a folder name is no extension", "application/octet-stream"},
      // The leading bytes win over the extension...
      {"/notification.mp3", mpeg1Layer3 + "frame", "audio/mpeg"},
      {"/sound", mpeg2Layer3 + "frame", "audio/mpeg"},
      {"/tagged.bin", id3Tag + "tag", "audio/mpeg"},
      // ...except for SVG, which is typed by its extension alone.
      {"/odd.svg", mpeg1Layer3 + "frame", "image/svg+xml"},
      // Sync bits with reserved or invalid fields are no MPEG frame.
      {"/a.json", std::string("\xFF\xFF\xFF\xFF", 4), "application/json"},         // bitrate index 15
      {"/b.json", std::string("\xFF\xF9\x90\x00", 4), "application/json"},         // layer 0 (reserved)
      {"/c.json", std::string("\xFF\xEB\x90\x00", 4), "application/json"},         // version 1 (reserved)
      {"/d.json", std::string("\xFF\xFB\x9C\x00", 4), "application/json"},         // sample rate 3 (reserved)
      {"/e.json", std::string("\xFF\xFB", 2), "application/json"},                 // too short
      {"/f.md", "ID3 is not a tag without its version", "text/markdown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(contentType(c.path, bytes(c.content)), c.type) << c.path;
  }
}

}  // namespace
}  // namespace nubo::resources
