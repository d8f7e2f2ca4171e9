// Downloads one update in a fresh process and prints its memory high-water marks in KiB:
// before the download and after it. update_bench starts it so that nothing of the bench's
// own memory (the served file) counts.
//   update_download_probe URL CA_FILE PUBKEY_TEXT SIGNATURE_TEXT
#include <cstdio>

#include <sys/resource.h>

#include "update/download.h"

namespace {

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: update_download_probe URL CA_FILE PUBKEY_TEXT SIGNATURE_TEXT\n", stderr);
    return 2;
  }
  nubo::update::UpdaterConfig config;
  config.trustedCaFile = argv[2];
  config.pubkey = argv[3];
  nubo::update::Update update;
  update.download = {argv[1], argv[4]};

  long before = peakKiB();
  std::size_t pieces = 0;
  auto file = nubo::update::downloadUpdate(config, update, [&](const nlohmann::ordered_json&) { ++pieces; });
  if (!file) {
    std::fprintf(stderr, "download failed: %s\n", file.error().c_str());
    return 1;
  }
  std::printf("%ld %ld %zu %zu\n", before, peakKiB(), file->size(), pieces);
  return 0;
}
