/*
 * Converts minisign key and signature files to structs and back. The readers split the text into
 * lines, pick fields by line position, decode each base64 line to an exact size and only then look
 * at the tag and cut out the fields at fixed offsets. That order matters, because readTag and
 * slice index without checking bounds. First lines are skipped unread, and lines after the
 * expected ones are ignored. The writers build the same layout, so what they write can be read
 * again.
 */
#include "format.h"

#include <algorithm>
#include <fmt/format.h>
#include <vector>

#include "base64.h"

namespace nubo::signature {
namespace {

// Tag, key id, key: the id starts at offset 2 and the key at offset 10. The signature line has the
// same layout with 64 bytes at the end.
constexpr std::size_t kPublicKeyBytes = 2 + 8 + 32;
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;

// Lines end with LF after any run of CRs (a file passed through two CR LF conversions has two);
// the last line may lack its end. No line read keeps a CR at its end, so the trusted comment
// read is the one written back, and the one a signer (which refuses CR in it) can have signed.
std::vector<std::string_view> splitLines(std::string_view text) {
  // The views point into `text`, which must outlive them. A final LF adds no empty line:
  // "a\r\r\nb\n" gives "a" and "b", and an empty text gives no lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

std::string_view trim(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Decodes a base64 line of exactly `size` bytes; any defect is an encoding error.
std::expected<Bytes, std::string> decodeLine(std::string_view line, std::size_t size) {
  // Spaces, tabs and CRs around the base64 are tolerated here, since the strict decoder gets only
  // the trimmed text.
  auto bytes = decodeBase64(trim(line));
  if (!bytes || bytes->size() != size) return std::unexpected(std::string(kInvalidEncoding));
  return std::move(*bytes);
}

// Needs at least two bytes, which decodeLine's size check has ensured for its callers.
std::expected<Algorithm, std::string> readTag(const Bytes& bytes) {
  if (bytes[0] == 'E' && bytes[1] == 'd') return Algorithm::legacy;
  if (bytes[0] == 'E' && bytes[1] == 'D') return Algorithm::prehashed;
  return std::unexpected(std::string(kUnsupportedAlgorithm));
}

// The caller guarantees that offset + N stays within `bytes`; the furthest read is 10 + 64 = 74,
// the full signature line.
template <std::size_t N>
std::array<std::uint8_t, N> slice(const Bytes& bytes, std::size_t offset) {
  std::array<std::uint8_t, N> out{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
  return out;
}

}  // namespace

std::string keyIdText(const KeyId& id) {
  std::string text;
  // Walks from the last byte to the first: the id 01 02 03 04 05 06 07 08 becomes
  // "0807060504030201".
  for (auto it = id.rbegin(); it != id.rend(); ++it) text += fmt::format("{:02X}", *it);
  return text;
}

std::expected<PublicKey, std::string> readPublicKeyFile(std::string_view text) {
  auto lines = splitLines(text);
  if (lines.size() < 2) return std::unexpected(std::string(kInvalidEncoding));
  auto bytes = decodeLine(lines[1], kPublicKeyBytes);
  if (!bytes) return std::unexpected(bytes.error());
  // Either tag is accepted and then dropped, as PublicKey has no field for it; writePublicKeyFile
  // puts "Ed" in every file.
  if (auto tag = readTag(*bytes); !tag) return std::unexpected(tag.error());
  return PublicKey{slice<8>(*bytes, 2), slice<32>(*bytes, 10)};
}

std::string writePublicKeyFile(const PublicKey& key) {
  Bytes bytes{'E', 'd'};
  bytes.insert(bytes.end(), key.keyId.begin(), key.keyId.end());
  bytes.insert(bytes.end(), key.key.begin(), key.key.end());
  return fmt::format("untrusted comment: minisign public key {}\n{}\n", keyIdText(key.keyId), encodeBase64(bytes));
}

std::expected<Signature, std::string> readSignatureFile(std::string_view text) {
  auto lines = splitLines(text);
  if (lines.size() < 4) return std::unexpected(std::string(kInvalidEncoding));
  auto bytes = decodeLine(lines[1], kSignatureBytes);
  if (!bytes) return std::unexpected(bytes.error());
  auto algorithm = readTag(*bytes);
  if (!algorithm) return std::unexpected(algorithm.error());
  // This line is not trimmed, because the global signature covers the comment's exact bytes: a
  // second space after the colon belongs to the comment.
  if (!lines[2].starts_with(kTrustedCommentPrefix)) return std::unexpected(std::string(kInvalidEncoding));
  auto global = decodeLine(lines[3], 64);
  if (!global) return std::unexpected(global.error());
  return Signature{*algorithm, slice<8>(*bytes, 2), slice<64>(*bytes, 10),
                   std::string(lines[2].substr(kTrustedCommentPrefix.size())), slice<64>(*global, 0)};
}

std::string writeSignatureFile(const Signature& signature, std::string_view untrustedComment) {
  // The reader finds fields by line number, so neither comment may contain a line feed, which
  // would shift the lines after it.
  Bytes bytes{'E', std::uint8_t(signature.algorithm == Algorithm::prehashed ? 'D' : 'd')};
  bytes.insert(bytes.end(), signature.keyId.begin(), signature.keyId.end());
  bytes.insert(bytes.end(), signature.signature.begin(), signature.signature.end());
  return fmt::format("untrusted comment: {}\n{}\n{}{}\n{}\n", untrustedComment, encodeBase64(bytes), kTrustedCommentPrefix,
                     signature.trustedComment, encodeBase64(signature.globalSignature));
}

}  // namespace nubo::signature
