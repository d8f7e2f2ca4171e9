// The reader of a batch from another device. Whatever the bytes, decoding answers a batch or
// an error, and a batch it accepts reads back the same after writing it again: nothing the
// reader lets through is half understood.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sync/log/batch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto batch = nubo::sync::decode(std::span(data, size));
  if (!batch) return 0;
  auto again = nubo::sync::decode(nubo::sync::encode(*batch));
  if (!again || *again != *batch) std::abort();
  return 0;
}
