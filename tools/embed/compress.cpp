/*
 * Compresses a whole buffer in one Brotli call, into a vector sized for the worst case and then
 * cut to the real length.
 */
#include "compress.h"

#include <brotli/encode.h>

namespace nubo::embed {

std::expected<std::vector<std::uint8_t>, std::string> compress(std::string_view bytes) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  // Zero means the bound itself would overflow; empty input has a nonzero bound.
  if (size == 0) return std::unexpected(std::string("file too large to compress"));
  std::vector<std::uint8_t> out(size);
  const bool ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                        reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data());
  if (!ok) return std::unexpected(std::string("Brotli compression failed"));
  // The encoder replaced the capacity in `size` with the number of bytes it wrote.
  out.resize(size);
  return out;
}

}  // namespace nubo::embed
