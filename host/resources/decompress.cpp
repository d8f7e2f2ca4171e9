#include "host/resources/decompress.h"

#include <brotli/decode.h>

namespace nubo::resources {

std::optional<std::vector<std::uint8_t>> decompress(const Entry& entry) {
  // One byte of headroom: a stream that holds more than rawSize bytes then fails to fit
  // instead of being cut off at exactly the expected size.
  std::vector<std::uint8_t> bytes(entry.rawSize + 1);
  std::size_t size = bytes.size();
  const auto result = BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &size, bytes.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.rawSize) return std::nullopt;
  bytes.resize(size);
  return bytes;
}

}  // namespace nubo::resources
