/*
 * Runs one blocking request on a reusable curl handle and returns the server's answer or a
 * classified transport error. exchange resets the handle, sets the options and calls
 * curl_easy_perform, which calls back into onBody, onUpload and onSeek with the Transfer on the
 * stack of exchange. curl keeps plain pointers to that Transfer, the header list and the error
 * buffer, so all three must live until perform returns; the reset in the next call drops the old
 * pointers.
 */
#include "http_exchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "remote_store.h"

namespace nubo::sync::remote {
namespace {

struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// State of one exchange, shared with the curl callbacks. upload is borrowed and stays null for a
// request without a body; uploaded never exceeds its size.
struct Transfer {
  const Bytes* upload = nullptr;
  std::size_t uploaded = 0;
  Bytes received;
  bool tooLarge = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // Taking fewer bytes than curl offers makes it abort the transfer, so an oversized body stops
  // here and is not held in memory.
  if (transfer.received.size() + size * count > kMaxFileSize) {
    transfer.tooLarge = true;
    return 0;
  }
  transfer.received.insert(transfer.received.end(), data, data + size * count);
  return size * count;
}

std::size_t onUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // For a body of 10 bytes and room for 4, successive calls return 4, 4, 2 and then 0, which tells
  // curl the body has ended.
  const std::size_t n = std::min(size * count, transfer.upload->size() - transfer.uploaded);
  std::memcpy(buffer, transfer.upload->data() + transfer.uploaded, n);
  transfer.uploaded += n;
  return n;
}

// A request sent on a kept connection that the server had closed meanwhile is sent again on a
// new one: curl rewinds the body through this.
int onSeek(void* user, curl_off_t offset, int origin) {
  auto& transfer = *static_cast<Transfer*>(user);
  // An offset equal to the size is accepted and means nothing is left to send.
  if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > transfer.upload->size()) return CURL_SEEKFUNC_CANTSEEK;
  transfer.uploaded = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

RemoteErrorKind transportKind(CURLcode code) {
  // Certificate also covers a CA file on this machine that cannot be loaded, not just a server
  // certificate that fails verification.
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return RemoteErrorKind::Certificate;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return RemoteErrorKind::Local;
    default:
      // Cannot resolve or connect, timed out, the connection dropped, a broken TLS stream.
      return RemoteErrorKind::Unreachable;
  }
}

}  // namespace

HttpConnection::HttpConnection() {
  static std::once_flag initialised;
  // Global setup must finish before any handle is made and may not run twice at once, hence the
  // once flag. If the handle cannot be created, curl_ is null and exchange reports it.
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  curl_ = curl_easy_init();
}

HttpConnection::~HttpConnection() {
  if (curl_) curl_easy_cleanup(curl_);
}

std::expected<HttpAnswer, RemoteError> HttpConnection::exchange(const WebDavSettings& settings, const HttpRequest& request) {
  if (!curl_) return std::unexpected(RemoteError{RemoteErrorKind::Local, "cannot create an HTTP client"});
  // Every option is set afresh per request; the open connection and TLS session stay.
  curl_easy_reset(curl_);
  // A header name with no value removes that header: curl then does not send Expect: 100-continue
  // and does not wait for a go-ahead before an upload.
  curl_slist* list = curl_slist_append(nullptr, "Expect:");
  for (const std::string& header : request.headers) list = curl_slist_append(list, header.c_str());
  std::unique_ptr<curl_slist, ListFree> headers(list);

  Transfer transfer;
  transfer.upload = request.body;
  // curl may fail without filling this buffer; it starts empty so that case can be told apart and
  // the generic text used.
  char error[CURL_ERROR_SIZE] = "";
  CURL* c = curl_;
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, settings.userAgent.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // HTTP/1.1: over HTTP/2 an early refusal of an upload (a 404 before the body is read) reaches
  // curl as a reset stream, a transport error in place of the server's answer.
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  // A redirect comes back as an ordinary answer with its 3xx status.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.trustedCaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.trustedCaFile.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(c, CURLOPT_USERNAME, settings.user.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, settings.password.c_str());
  // Keeps curl from using signals for its timeouts, which is unsafe in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connectTimeout.count()));
  // There is no limit on the total time: a transfer is dropped only after staying below 1 byte per
  // second for stallTimeout, so a slow one that still moves can finish.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stallTimeout.count()));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // A HEAD answer announces a body that never comes: curl must not wait for it.
  if (request.method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (request.body) {
    // Upload mode alone would send PUT; the custom request set above keeps the caller's method.
    // The size given below lets curl announce a Content-Length.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, onUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, onSeek);
    curl_easy_setopt(c, CURLOPT_SEEKDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }

  const CURLcode result = curl_easy_perform(c);
  // Tested before the result code, because the abort from onBody shows up as a write error, which
  // transportKind would call Unreachable.
  if (transfer.tooLarge) {
    return std::unexpected(RemoteError{RemoteErrorKind::ServerFault, "the server sent more than a sync file can hold"});
  }
  if (result != CURLE_OK) {
    return std::unexpected(RemoteError{transportKind(result), *error ? std::string(error) : std::string(curl_easy_strerror(result))});
  }
  HttpAnswer answer;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  answer.body = std::move(transfer.received);
  // curl reports -1 when no length was announced, and contentLength then stays empty; an announced
  // 0 is kept.
  curl_off_t length = -1;
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
    answer.contentLength = static_cast<std::uint64_t>(length);
  }
  return answer;
}

}  // namespace nubo::sync::remote
