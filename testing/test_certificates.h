#pragma once

#include <string>
#include <vector>

namespace nubo::testing {

// A certificate authority made for one test run, and a server certificate it signed.
struct TestCertificates {
  std::string caPem;
  std::string serverCertificatePem;
  std::string serverKeyPem;
};

// `subjectAltNames` in OpenSSL's notation, e.g. "DNS:localhost,IP:127.0.0.1".
TestCertificates makeTestCertificates(const std::string& subjectAltNames);

}  // namespace nubo::testing
