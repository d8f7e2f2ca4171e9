/*
 * Runs WebDAV and HTTPS servers as child processes on a free loopback port and gives the client
 * settings that match them. A temporary folder holds the certificates, logs and served files, so
 * it is set up first and the process is started last, from those paths. The user name and password
 * stand both in the server set-up and in settings(), and have to be changed together.
 */
#include "webdav_servers.h"

#include <cstdlib>
#include <stdexcept>

#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>

namespace nubo::sync::testing {

LoopbackTls::LoopbackTls(const nubo::testing::TempFolder& folder) {
  const auto certificates = nubo::testing::makeTestCertificates("IP:127.0.0.1");
  caFile = folder.write("tls/ca.pem", certificates.caPem);
  certificateFile = folder.write("tls/server.pem", certificates.serverCertificatePem);
  keyFile = folder.write("tls/server-key.pem", certificates.serverKeyPem);
}

// The members are built in the order they are declared: tls_ writes into temp_, so temp_ comes
// first. process_ stays empty until a derived constructor starts its server, and is destroyed
// before the folder it works in.
RealWebDav::RealWebDav() : tls_(temp_), served_(temp_.path() / "served"), port_(freeLoopbackPort()) {
  std::filesystem::create_directories(served_);
}

remote::WebDavSettings RealWebDav::settings(const std::string& password) const {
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

RcloneWebDav::RcloneWebDav() {
  // The empty configuration keeps the rclone settings of whoever runs the tests out of it. No
  // shell is involved, so the password with its space is one argument.
  process_ = std::make_unique<LoopbackProcess>(
      std::vector<std::string>{"rclone", "serve", "webdav", served_.string(), "--addr", "127.0.0.1:" + std::to_string(port_), "--cert",
                               tls_.certificateFile.string(), "--key", tls_.keyFile.string(), "--user", "planner", "--pass",
                               "correct horse", "--config", "/dev/null"},
      temp_.path() / "rclone.log", port_);
}

ApacheWebDav::ApacheWebDav() {
  namespace fs = std::filesystem;
  const fs::path root = temp_.path();
  const passwd* worker = ::getpwnam("www-data");
  if (!worker) throw std::runtime_error("no www-data user for Apache");
  fs::create_directories(root / "lock");
  // Requests run as www-data, which must be able to pass through this folder to reach the served
  // files and the locks.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Apache writes uploads into one folder and its lock database into the other. Giving a folder to
  // another user takes root rights, so without them the constructor throws.
  for (const fs::path& owned : {served_, root / "lock"}) {
    if (::chown(owned.c_str(), worker->pw_uid, worker->pw_gid) != 0) throw std::runtime_error("cannot hand " + owned.string() + " to www-data");
  }
  const std::string passwords = (root / "htpasswd").string();
  if (std::system(("htpasswd -cbB '" + passwords + "' planner 'correct horse' >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("htpasswd failed");
  }
  const std::string modules = "/usr/lib/apache2/modules/";
  std::string config;
  for (const char* module : {"mpm_event", "authz_core", "authn_core", "auth_basic", "authn_file", "authz_user", "dav", "dav_fs", "ssl"}) {
    // "dav" becomes "LoadModule dav_module /usr/lib/apache2/modules/mod_dav.so".
    config += fmt::format("LoadModule {}_module {}mod_{}.so\n", module, modules, module);
  }
  config += fmt::format(R"(ServerName 127.0.0.1
Listen 127.0.0.1:{port}
PidFile {root}/httpd.pid
ErrorLog {root}/error.log
User www-data
Group www-data
DavLockDB {root}/lock/DavLock
SSLEngine on
SSLCertificateFile {certificate}
SSLCertificateKeyFile {key}
DocumentRoot {served}
<Directory {served}>
  Dav On
  AuthType Basic
  AuthName "nubo test"
  AuthUserFile {passwords}
  Require valid-user
</Directory>
)",
                        fmt::arg("port", port_), fmt::arg("root", root.string()), fmt::arg("certificate", tls_.certificateFile.string()),
                        fmt::arg("key", tls_.keyFile.string()), fmt::arg("served", served_.string()), fmt::arg("passwords", passwords));
  const fs::path configFile = temp_.write("httpd.conf", config);
  // -X: one process in the foreground, so stopping it stops the whole server.
  process_ = std::make_unique<LoopbackProcess>(std::vector<std::string>{"apache2", "-X", "-f", configFile.string()},
                                               root / "apache.log", port_);
}

std::unique_ptr<RealWebDav> startWebDav(WebDavServerKind kind) {
  if (kind == WebDavServerKind::Apache) return std::make_unique<ApacheWebDav>();
  return std::make_unique<RcloneWebDav>();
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
  // Shorter than for the real servers: an answer that stalls on purpose costs the test this whole
  // wait.
  settings.stallTimeout = std::chrono::seconds(1);
  return settings;
}

}  // namespace nubo::sync::testing
