#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "https_server.h"
#include "signature/base64.h"
#include "signature/signing.h"
#include "testing/temp_folder.h"
#include "update/config.h"

namespace nubo::update::testing {

// A release server on 127.0.0.1 trusted through a test CA, and a signing key whose public
// half the updater is configured with. The updater runs as version 0.4.0 of a windows-x86_64
// build packaged with "nsis", the platform the manifests of these tests are written for.
class UpdateFixture : public ::testing::Test {
 protected:
  static constexpr const char* kManifestPath = "/releases/latest.json";

  UpdaterConfig config() const {
    UpdaterConfig config;
    config.endpoints = {server.url(kManifestPath)};
    config.pubkey = publicKeyText(key);
    config.trustedCaFile = caFile.string();
    config.currentVersion = "0.4.0";
    config.platform = Platform{"windows", "x86_64", "nsis"};
    return config;
  }

  static std::string publicKeyText(const signature::SecretKey& key) {
    return signature::encodeBase64(signature::asBytes(signature::writePublicKeyFile(signature::publicKeyOf(key))));
  }

  static std::string signatureText(std::string_view data, const signature::SecretKey& key) {
    auto signature = signature::signPrehashed(key, signature::asBytes(data), "file:test");
    return signature::encodeBase64(signature::asBytes(signature::writeSignatureFile(*signature, "test signature")));
  }

  // Serves `file` at `path` and a per-platform manifest announcing it as version 0.5.0.
  void publish(const std::string& path, const std::string& file, const std::string& signature) {
    server.serve(path, Response{.body = file});
    server.serve(kManifestPath,
                 Response{.body = nlohmann::ordered_json{{"version", "0.5.0"},
                                                 {"platforms",
                                                  {{"windows-x86_64", {{"url", server.url(path)}, {"signature", signature}}}}}}
                                      .dump()});
  }

  nubo::testing::TempFolder temp;
  nubo::testing::TestCertificates certificates = nubo::testing::makeTestCertificates("DNS:localhost,IP:127.0.0.1");
  HttpsServer server{certificates};
  std::filesystem::path caFile = temp.write("ca.pem", certificates.caPem);
  signature::SecretKey key = *signature::generateKey();
};

}  // namespace nubo::update::testing
