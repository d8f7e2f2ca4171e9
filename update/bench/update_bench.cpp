// Figures of the updater: how fast a 50 MB update is verified (beside the minisign tool on
// the same file), and how much memory a 50 MB download takes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "signature/base64.h"
#include "signature/signing.h"
#include "signature/verify.h"
#include "support/https_server.h"
#include "testing/temp_folder.h"

namespace {

using namespace nubo;

constexpr std::size_t kFileSize = 50 * 1000 * 1000;

// One 50 MB release, signed ("ED"), on disk and in memory.
struct Release {
  nubo::testing::TempFolder folder;
  std::string file;
  std::string publicKeyText;
  std::string signatureText;
  std::filesystem::path filePath;
  std::filesystem::path publicKeyPath;

  Release() {
    std::mt19937_64 random(42);
    file.resize(kFileSize);
    for (std::size_t i = 0; i + 8 <= file.size(); i += 8) {
      std::uint64_t word = random();
      std::memcpy(file.data() + i, &word, 8);
    }
    signature::SecretKey key = *signature::generateKey();
    std::string publicFile = signature::writePublicKeyFile(signature::publicKeyOf(key));
    std::string signatureFile =
        signature::writeSignatureFile(*signature::signPrehashed(key, signature::asBytes(file), "file:setup.exe"), "bench");
    publicKeyText = signature::encodeBase64(signature::asBytes(publicFile));
    signatureText = signature::encodeBase64(signature::asBytes(signatureFile));
    filePath = folder.write("setup.exe", file);
    folder.write("setup.exe.minisig", signatureFile);
    publicKeyPath = folder.write("release.pub", publicFile);
  }
};

Release& release() {
  static Release shared;
  return shared;
}

void setMegabytesPerSecond(benchmark::State& state) {
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(kFileSize) / 1e6 * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

void VerifyPrehashed50MB(benchmark::State& state) {
  Release& r = release();
  for (auto _ : state) {
    auto verified = signature::verifyBase64(signature::asBytes(r.file), r.publicKeyText, r.signatureText);
    if (!verified) state.SkipWithError(verified.error().c_str());
  }
  setMegabytesPerSecond(state);
}
BENCHMARK(VerifyPrehashed50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The minisign tool on the same file and signature: process start and reading the file included.
void MinisignToolVerify50MB(benchmark::State& state) {
  Release& r = release();
  std::string command = "minisign -Vq -m " + r.filePath.string() + " -p " + r.publicKeyPath.string() + " >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("minisign -V failed");
  }
  setMegabytesPerSecond(state);
}
BENCHMARK(MinisignToolVerify50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 50 MB download over HTTPS from 127.0.0.1 in a fresh process; counters in MB of peak
// resident memory before and after it.
void DownloadPeakMemory50MB(benchmark::State& state) {
  Release& r = release();
  auto certificates = nubo::testing::makeTestCertificates("IP:127.0.0.1");
  update::testing::HttpsServer server(certificates);
  server.serve("/setup.exe", update::testing::Response{.body = r.file});
  auto caFile = r.folder.write("ca.pem", certificates.caPem);
  std::string command = std::string(NUBO_DOWNLOAD_PROBE) + " " + server.url("/setup.exe") + " " + caFile.string() + " " +
                        r.publicKeyText + " " + r.signatureText;
  long before = 0, peak = 0;
  std::size_t size = 0, pieces = 0;
  for (auto _ : state) {
    std::FILE* probe = ::popen(command.c_str(), "r");
    int read = std::fscanf(probe, "%ld %ld %zu %zu", &before, &peak, &size, &pieces);
    if (::pclose(probe) != 0 || read != 4 || size != kFileSize) state.SkipWithError("the download probe failed");
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["before_MB"] = static_cast<double>(before) / 1024.0;
  state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(DownloadPeakMemory50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
