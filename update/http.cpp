/*
 * Runs one blocking HTTPS GET on a fresh libcurl handle. A Transfer on the stack of get is the
 * state both callbacks share: onHeader fills its header map, onBody refreshes the status and
 * passes each piece on, and get moves the head out at the end. A status such as 404 is not an
 * error here, so callers must look at the status they get back.
 */
#include "http.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace nubo::update::http {
namespace {

struct EasyFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Holds a reference to the caller's callback, so it must not outlive the get call that made it.
struct Transfer {
  CURL* curl;
  const OnPiece& onPiece;
  ResponseHead head;
  // Tells a stop the caller asked for from a broken transfer, since libcurl reports both as an
  // error result.
  bool stopped = false;
};

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  // Every response of a redirect chain starts with its status line: keep the last one's headers.
  if (line.starts_with("HTTP/")) {
    // Without this, a Content-Length sent with a redirect could pass for that of the final file.
    transfer.head.headers.clear();
  } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    // "Content-Length: 42" is stored as content-length with the value 42; trimming also drops the
    // line ending libcurl leaves on.
    transfer.head.headers.insert_or_assign(lowerCase(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
  return size * count;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // onHeader does not record the status, so it is asked for here, before the callback judges the
  // response by it.
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &transfer.head.status);
  if (!transfer.onPiece(transfer.head, std::string_view(data, size * count))) {
    transfer.stopped = true;
    // Taking fewer bytes than were delivered is how a write callback makes libcurl abort.
    return 0;
  }
  return size * count;
}

}  // namespace

const std::string* ResponseHead::header(std::string_view lowerCaseName) const {
  auto it = headers.find(std::string(lowerCaseName));
  return it == headers.end() ? nullptr : &it->second;
}

std::expected<ResponseHead, std::string> get(const std::string& url, std::string_view accept,
                                             const TransportPolicy& policy, const OnPiece& onPiece) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return std::unexpected("cannot create an HTTP client");
  // libcurl keeps only a pointer to this list, so it has to live until the transfer is over.
  std::unique_ptr<curl_slist, ListFree> headers(curl_slist_append(nullptr, ("Accept: " + std::string(accept)).c_str()));

  Transfer transfer{curl.get(), onPiece, {}};
  char error[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, policy.userAgent.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!policy.trustedCaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, policy.trustedCaFile.c_str());
  // Keeps libcurl from using signals, which would disturb a program with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

  CURLcode result = curl_easy_perform(c);
  if (result != CURLE_OK && !transfer.stopped) {
    return std::unexpected(*error ? std::string(error) : std::string(curl_easy_strerror(result)));
  }
  // A response without a body never reaches onBody, so the status is read once more.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.head.status);
  return std::move(transfer.head);
}

}  // namespace nubo::update::http
