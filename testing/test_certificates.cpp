/*
 * Builds a throwaway CA and a server certificate signed by it, all in memory with OpenSSL, and
 * returns them as PEM text. newKey and newCertificate make the unsigned parts, addExtension fills
 * in the X.509 v3 extensions, and pem serializes the results. The CA has to be complete before the
 * server certificate is extended, because that takes its issuer name and key identifier from the
 * CA. A failure seen by check() ends the whole call with an exception.
 */
#include "testing/test_certificates.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace nubo::testing {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("making test certificates failed: ") + what);
}

Pkey newKey() {
  Pkey key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key");
  return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context lets values such as "hash" and "keyid:always" be worked out from the subject's key
  // and the issuer's identifier.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(extension != nullptr, value);
  X509_add_ext(cert, extension, -1);
  // X509_add_ext appended a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
}

Cert newCertificate(EVP_PKEY* key, const char* commonName, long serial) {
  Cert cert(X509_new());
  // Versions are stored counting from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from one hour ago until 86400 seconds (one day) from now; the hour back tolerates a
  // clock that runs slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  return cert;
}

std::string pem(auto write) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  check(write(bio.get()) == 1, "PEM");
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  // `data` points into the BIO's own buffer, so the text is copied before the BIO is freed on
  // return.
  return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

TestCertificates makeTestCertificates(const std::string& subjectAltNames) {
  Pkey caKey = newKey();
  Cert ca = newCertificate(caKey.get(), "Nubo test CA", 1);
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  // The signature covers the extensions, so it has to come after the last one is added.
  check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signature");

  Pkey serverKey = newKey();
  Cert server = newCertificate(serverKey.get(), "Nubo test server", 2);
  X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
  addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  addExtension(server.get(), ca.get(), NID_subject_key_identifier, "hash");
  // Copies the CA's subject key identifier, and fails if the CA was not given one first.
  addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  addExtension(server.get(), ca.get(), NID_subject_alt_name, subjectAltNames.c_str());
  check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "server signature");

  return TestCertificates{
      pem([&](BIO* bio) { return PEM_write_bio_X509(bio, ca.get()); }),
      pem([&](BIO* bio) { return PEM_write_bio_X509(bio, server.get()); }),
      pem([&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr); }),
  };
}

}  // namespace nubo::testing
