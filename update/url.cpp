/*
 * Parses URLs with libcurl and fills the placeholders of an update endpoint. The parser calls
 * share urlPart(), which returns one part of a URL or a readable message. resolveEndpoint() parses
 * the endpoint, substitutes the values and parses the result again.
 */
#include "url.h"

#include <array>
#include <fmt/format.h>
#include <memory>
#include <utility>

#include <curl/curl.h>

namespace nubo::update {
namespace {

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextFree {
  void operator()(char* text) const { curl_free(text); }
};

// Sets the whole text as a URL and asks for one part back. With flags of 0 libcurl guesses no
// scheme, so a text without one is an error, as is a scheme libcurl does not support.
std::expected<std::string, std::string> urlPart(std::string_view text, CURLUPart part) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  if (!url) return std::unexpected("out of memory");
  // A string_view need not end in a zero byte, which libcurl's C interface relies on.
  std::string input(text);
  if (CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, input.c_str(), 0); code != CURLUE_OK) {
    return std::unexpected(fmt::format("invalid URL \"{}\": {}", text, curl_url_strerror(code)));
  }
  char* raw = nullptr;
  if (CURLUcode code = curl_url_get(url.get(), part, &raw, 0); code != CURLUE_OK) {
    return std::unexpected(fmt::format("invalid URL \"{}\": {}", text, curl_url_strerror(code)));
  }
  // libcurl allocated the text, so it must go back through curl_free(), not delete.
  std::unique_ptr<char, TextFree> value(raw);
  return std::string(value.get());
}

// The search resumes behind the inserted text, so a value containing `from` cannot loop forever.
// `from` must not be empty.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::expected<std::string, std::string> normaliseUrl(std::string_view text) { return urlPart(text, CURLUPART_URL); }

std::expected<std::string, std::string> urlScheme(std::string_view text) { return urlPart(text, CURLUPART_SCHEME); }

std::string percentEncodeVersion(std::string_view text) {
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // '+' is encoded because servers often read it as a space in a query: "1.0.0+7" becomes
    // "1.0.0%2B7". A space (0x20) is left as it is.
    if (byte < 0x20 || byte >= 0x7f || c == '+') {
      out += fmt::format("%{:02X}", byte);
    } else {
      out += c;
    }
  }
  return out;
}

std::expected<std::string, std::string> resolveEndpoint(std::string_view endpoint, const Version& current,
                                                        const Platform& platform) {
  auto normalised = normaliseUrl(endpoint);
  if (!normalised) return normalised;
  std::string url = std::move(*normalised);
  const std::array<std::pair<std::string_view, std::string>, 4> values = {{
      {"current_version", percentEncodeVersion(current.text())},
      {"target", platform.target},
      {"arch", platform.arch},
      {"bundle_type", platform.installerKind.empty() ? "unknown" : platform.installerKind},
  }};
  for (const auto& [name, value] : values) replaceAll(url, fmt::format("%7B%7B{}%7D%7D", name), value);
  // In a format string each doubled brace prints one, so this yields "{{arch}}" for "arch".
  // "/{{target}}/{{arch}}" becomes "/windows/x86_64" on that platform.
  for (const auto& [name, value] : values) replaceAll(url, fmt::format("{{{{{}}}}}", name), value);
  // Parsed again because the inserted values may have made the URL invalid or no longer
  // normalised.
  return normaliseUrl(url);
}

}  // namespace nubo::update
