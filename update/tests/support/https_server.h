#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/ssl.h>

#include "testing/test_certificates.h"

namespace nubo::update::testing {

struct Response {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool sendContentLength = true;  // without it the body ends when the connection closes
};

struct Request {
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
};

// An HTTPS/1.1 server on 127.0.0.1 with a certificate of a test CA, serving fixed responses
// by path (404 for the rest) on its own thread, one connection at a time.
class HttpsServer {
 public:
  explicit HttpsServer(const nubo::testing::TestCertificates& certificates);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // "https://127.0.0.1:<port><path>"
  std::string url(const std::string& path) const;
  void serve(const std::string& path, Response response);
  std::vector<Request> requests() const;

 private:
  void run();
  void handle(int client);

  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Response> responses_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace nubo::update::testing
