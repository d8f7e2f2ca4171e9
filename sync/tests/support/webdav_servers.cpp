#include "webdav_servers.h"

namespace nubo::sync::testing {

LoopbackTls::LoopbackTls(const nubo::testing::TempFolder& folder) {
  const auto certificates = nubo::testing::makeTestCertificates("IP:127.0.0.1");
  caFile = folder.write("tls/ca.pem", certificates.caPem);
  certificateFile = folder.write("tls/server.pem", certificates.serverCertificatePem);
  keyFile = folder.write("tls/server-key.pem", certificates.serverKeyPem);
}

RcloneWebDav::RcloneWebDav() : tls_(temp_), served_(temp_.path() / "served"), port_(freeLoopbackPort()) {
  std::filesystem::create_directories(served_);
  process_ = std::make_unique<LoopbackProcess>(
      std::vector<std::string>{"rclone", "serve", "webdav", served_.string(), "--addr", "127.0.0.1:" + std::to_string(port_), "--cert",
                               tls_.certificateFile.string(), "--key", tls_.keyFile.string(), "--user", "planner", "--pass",
                               "correct horse", "--config", "/dev/null"},
      temp_.path() / "rclone.log", port_);
}

remote::WebDavSettings RcloneWebDav::settings(const std::string& password) const {
  remote::WebDavSettings settings;
  settings.url = "https://127.0.0.1:" + std::to_string(port_) + "/";
  settings.user = "planner";
  settings.password = password;
  settings.userAgent = "nubo-test";
  settings.trustedCaFile = tls_.caFile.string();
  settings.connectTimeout = std::chrono::seconds(5);
  settings.stallTimeout = std::chrono::seconds(5);
  return settings;
}

AnsweringServer::AnsweringServer(const std::string& answers) : tls_(temp_), port_(freeLoopbackPort()) {
  process_ = std::make_unique<LoopbackProcess>(
      std::vector<std::string>{"python3", NUBO_ANSWERING_SERVER, std::to_string(port_), tls_.certificateFile.string(), tls_.keyFile.string(),
                               answers},
      temp_.path() / "server.log", port_);
}

remote::WebDavSettings AnsweringServer::settings() const {
  remote::WebDavSettings settings;
  settings.url = "https://127.0.0.1:" + std::to_string(port_) + "/dav/";
  settings.user = "planner";
  settings.password = "correct horse";
  settings.userAgent = "nubo-test";
  settings.trustedCaFile = tls_.caFile.string();
  settings.connectTimeout = std::chrono::seconds(5);
  settings.stallTimeout = std::chrono::seconds(1);
  return settings;
}

}  // namespace nubo::sync::testing
