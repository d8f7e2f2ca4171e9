/*
 * A small blocking TLS server for tests. The constructor loads the certificate, binds a free
 * loopback port and starts a thread that accepts one client at a time, reads its request head,
 * records it and sends the answer registered for the path. The test's thread and the server thread
 * share the answers and the recorded requests, both under one mutex. Destruction raises a flag and
 * joins the thread before the socket and TLS context are released.
 */
#include "https_server.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>

namespace nubo::update::testing {
namespace {

// Read is one of OpenSSL's PEM_read_bio functions, chosen at compile time, so one body serves
// certificates and keys. The caller owns the result and must free it with the function matching T.
// The BIO reads `text` in place without copying it.
template <typename T, auto Read>
T* readPem(const std::string& text) {
  BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  T* value = Read(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!value) throw std::runtime_error("test server: unreadable PEM");
  return value;
}

// SSL_write takes an int length, so data goes out in pieces of at most 1 MiB: 2.5 MiB take three
// calls. Returns false as soon as a write fails, which happens when the client has hung up; empty
// data succeeds without a call.
bool writeAll(SSL* ssl, const std::string& data) {
  for (std::size_t done = 0; done < data.size();) {
    int n = SSL_write(ssl, data.data() + done, static_cast<int>(std::min<std::size_t>(data.size() - done, 1 << 20)));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 0x7f can have.
std::string lowerCase(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

HttpsServer::HttpsServer(const nubo::testing::TestCertificates& certificates) {
  // A client that gives up mid-answer (a refused certificate, a stopped download) must not
  // take the test process down with it.
  ::signal(SIGPIPE, SIG_IGN);
  // A proxy from the environment would not reach a server on our own loopback address.
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  context_ = SSL_CTX_new(TLS_server_method());
  X509* certificate = readPem<X509, PEM_read_bio_X509>(certificates.serverCertificatePem);
  EVP_PKEY* key = readPem<EVP_PKEY, PEM_read_bio_PrivateKey>(certificates.serverKeyPem);
  SSL_CTX_use_certificate(context_, certificate);
  SSL_CTX_use_PrivateKey(context_, key);
  // The context took its own references to both objects, so the local ones are given up here.
  X509_free(certificate);
  EVP_PKEY_free(key);

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, which lets the system pick a free one; getsockname() then reports it for
  // url(). Test programs running side by side therefore do not compete for a port.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because run() uses the context and the listener at once. The socket already
  // listens, so a client may connect as soon as the constructor returns.
  thread_ = std::thread([this] { run(); });
}

HttpsServer::~HttpsServer() {
  // run() notices the flag after its current poll, at most 50 ms, or after the connection it is
  // handling. The listener may be closed only after the join, since the thread still polls it
  // until then.
  stopping_ = true;
  thread_.join();
  ::close(listener_);
  SSL_CTX_free(context_);
}

std::string HttpsServer::url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

// A second call for the same path replaces the earlier answer, so a test can change it between
// requests.
void HttpsServer::serve(const std::string& path, Response response) {
  std::lock_guard lock(mutex_);
  responses_.insert_or_assign(path, std::move(response));
}

// Returns a copy made under the lock, because the server thread may append while the caller reads.
std::vector<Request> HttpsServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpsServer::run() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // The timeout makes the loop look at stopping_ even when no client comes; a blocking accept
    // would keep the destructor waiting.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    handle(client);
    ::close(client);
  }
}

void HttpsServer::handle(int client) {
  SSL* ssl = SSL_new(context_);
  SSL_set_fd(ssl, client);
  std::string head;
  // A client that refuses the certificate fails the handshake; `head` then stays empty and no
  // request is recorded.
  if (SSL_accept(ssl) == 1) {
    char buffer[4096];
    // The head may arrive in several reads with the blank line split between them, so the whole
    // text gathered so far is searched.
    while (head.find("\r\n\r\n") == std::string::npos) {
      int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (head.find("\r\n\r\n") != std::string::npos) {
    Request request;
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // For "GET /a HTTP/1.1" the path starts at 4 and the next space is at 6, which gives "/a".
    std::size_t pathStart = requestLine.find(' ') + 1;
    request.path = requestLine.substr(pathStart, requestLine.find(' ', pathStart) - pathStart);
    for (std::size_t at = lineEnd + 2; at < head.size();) {
      std::size_t end = head.find("\r\n", at);
      std::string line = head.substr(at, end - at);
      if (std::size_t colon = line.find(':'); colon != std::string::npos) {
        // Names are lowered so that tests find a header however the client spells it; a repeated
        // header keeps its last value.
        request.headers[lowerCase(line.substr(0, colon))] = line.substr(line.find_first_not_of(' ', colon + 1));
      }
      at = end + 2;
    }
    Response response{404, "not here", {}, true};
    {
      // The request is recorded even when its path is unknown. The answer is copied, so the lock
      // is not held during the slow writes and serve() is not blocked by them.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      if (auto it = responses_.find(request.path); it != responses_.end()) response = it->second;
    }
    // The reason phrase is deliberately not the standard one: clients must not echo it.
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Test Reason\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    if (response.sendContentLength) out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += "\r\n";
    if (writeAll(ssl, out) && !response.body.empty()) writeAll(ssl, response.body);
    // Sends TLS's closing alert, which lets a client tell the regular end of a body without
    // Content-Length from a cut connection.
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
  // OpenSSL keeps its error queue per thread and this thread serves all connections, so leftovers
  // must not reach the next one.
  ERR_clear_error();
}

}  // namespace nubo::update::testing
