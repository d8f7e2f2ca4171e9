#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "loopback_process.h"
#include "sync/remote/webdav_settings.h"
#include "testing/temp_folder.h"
#include "testing/test_certificates.h"

namespace nubo::sync::testing {

// TLS files for servers on 127.0.0.1, signed by a certificate authority made for this run.
struct LoopbackTls {
  explicit LoopbackTls(const nubo::testing::TempFolder& folder);
  std::filesystem::path caFile;
  std::filesystem::path certificateFile;
  std::filesystem::path keyFile;
};

// A real WebDAV server over HTTPS with Basic authentication (user "planner", password
// "correct horse"), serving a folder the test can look into.
class RealWebDav {
 public:
  virtual ~RealWebDav() = default;
  remote::WebDavSettings settings(const std::string& password = "correct horse") const;
  const std::filesystem::path& servedFolder() const { return served_; }
  // Stops the server at once (SIGKILL) and starts it again on the same port and folder.
  void stop() { process_->kill(); }
  void restart() { process_->start(); }

 protected:
  RealWebDav();

  nubo::testing::TempFolder temp_;
  LoopbackTls tls_;
  std::filesystem::path served_;
  int port_;
  std::unique_ptr<LoopbackProcess> process_;
};

// `rclone serve webdav`.
class RcloneWebDav final : public RealWebDav {
 public:
  RcloneWebDav();
};

// Apache httpd with mod_dav and mod_ssl, from a configuration of the test's own; it runs its
// requests as www-data, so the served folder belongs to that user.
class ApacheWebDav final : public RealWebDav {
 public:
  ApacheWebDav();
};

enum class WebDavServerKind { Rclone, Apache };
std::unique_ptr<RealWebDav> startWebDav(WebDavServerKind kind);

// A tiny HTTPS server of the test's own (answering_server.py) for the answers rclone never
// gives: every request with method M gets the status the test names for M, and "cut" or
// "stall" instead of a status sends half a body and closes, or sends headers and then nothing.
class AnsweringServer {
 public:
  // `answers`, e.g. "PUT=507,MKCOL=409,GET=cut,*=404".
  explicit AnsweringServer(const std::string& answers);
  remote::WebDavSettings settings() const;

 private:
  nubo::testing::TempFolder temp_;
  LoopbackTls tls_;
  int port_;
  std::unique_ptr<LoopbackProcess> process_;
};

}  // namespace nubo::sync::testing
