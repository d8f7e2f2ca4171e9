// The reader of a downloaded change file on any bytes a server or folder could hold: it opens
// the file or refuses it, never crashes, and never hands on anything from a file whose
// authentication fails (a refusal carries no plaintext; a success is exactly the sealed text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sync/crypto/envelope.h"

namespace {

const nubo::sync::crypto::SyncKey kKey({0x6e, 0x75, 0x62, 0x6f, 0x2d, 0x66, 0x75, 0x7a, 0x7a, 0x2d, 0x6b, 0x65, 0x79, 0x2d, 0x30, 0x31,
                                        0x02, 0x03, 0x05, 0x07, 0x0b, 0x0d, 0x11, 0x13, 0x17, 0x1d, 0x1f, 0x25, 0x29, 0x2b, 0x2f, 0x35});
const nubo::sync::crypto::EnvelopePlace kPlace{"00112233445566778899aabbccddeeff", "a1b2c3d4e5f60718", 1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nubo::sync::ByteView file(data, size);
  const auto opened = nubo::sync::crypto::open(kKey, kPlace, file);
  if (!opened) {
    if (opened.error().text.empty()) std::abort();
    return 0;
  }
  if (opened->size() + nubo::sync::crypto::kEnvelopeOverhead != size) std::abort();
  // What opened must seal again to a file that opens to the same text.
  const auto again = nubo::sync::crypto::open(kKey, kPlace, nubo::sync::crypto::seal(kKey, kPlace, *opened));
  if (!again || *again != *opened) std::abort();
  return 0;
}
