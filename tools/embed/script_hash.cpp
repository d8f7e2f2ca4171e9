/*
 * Finds the one script that the page refers to and turns its bytes into a hash source for a
 * content security policy. scriptHash looks up the page, filters the files by folder and suffix,
 * asks references() whether the page quotes each candidate, and passes the single match to
 * base64Sha256. The hash covers the bytes as given, so it holds only if the browser ends up with
 * exactly those bytes.
 */
#include "script_hash.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace nubo::embed {
namespace {

// True when the page names `path` as a whole quoted attribute value, so "/assets/a.js" does
// not match inside "/assets/a.js.map" or "/assets/b/a.js".
bool references(std::string_view html, std::string_view path) {
  for (auto at = html.find(path); at != std::string_view::npos; at = html.find(path, at + 1)) {
    const auto end = at + path.size();
    // A match touching either end of the page has no room for both quotes.
    if (at == 0 || end >= html.size()) continue;
    const char open = html[at - 1];
    if ((open == '"' || open == '\'') && html[end] == open) return true;
  }
  return false;
}

std::string base64Sha256(std::string_view bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  // 32 digest bytes make 11 groups of 4 characters, 44 in all, plus the terminating NUL that
  // EVP_EncodeBlock writes but leaves out of its returned length.
  std::array<unsigned char, 4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1> text{};
  const int length = EVP_EncodeBlock(text.data(), digest.data(), digest.size());
  return std::string(reinterpret_cast<const char*>(text.data()), length);
}

}  // namespace

std::expected<std::string, std::string> scriptHash(std::span<const InputFile> files) {
  const auto page = std::ranges::find(files, std::string_view("/index.html"), &InputFile::path);
  if (page == files.end()) return std::unexpected(std::string("no /index.html among the inputs"));

  const InputFile* script = nullptr;
  for (const auto& file : files) {
    if (!file.path.starts_with("/assets/") || !file.path.ends_with(".js")) continue;
    // Any quoted mention counts, not just the src of a script tag.
    if (!references(page->bytes, file.path)) continue;
    if (script) return std::unexpected("/index.html references two scripts: " + script->path + " and " + file.path);
    script = &file;
  }
  if (!script) return std::unexpected(std::string("/index.html references no script under /assets/"));
  return "'sha256-" + base64Sha256(script->bytes) + "'";
}

}  // namespace nubo::embed
