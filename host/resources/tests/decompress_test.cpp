/*
 * Round-trips byte strings through the Brotli encoder and decompress(), then falsifies the
 * recorded size or damages the stream and expects nullopt.
 */
#include "host/resources/decompress.h"

#include <gtest/gtest.h>

#include "table_builder.h"

namespace nubo::resources {
namespace {

using fixtures::brotli;

TEST(Decompress, GivesBackTheOriginalBytes) {
  // The explicit length 3 keeps the leading zero byte, which would otherwise end the literal and
  // leave it empty.
  for (const std::string& original : {std::string(), std::string("\x00\xff\x7f", 3), std::string(100000, 'x')}) {
    const auto stream = brotli(original);
    auto bytes = decompress(Entry{"/x", stream, original.size()});
    ASSERT_TRUE(bytes) << original.size();
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), original);
  }
}

TEST(Decompress, RefusesAStreamThatDoesNotMatchItsEntry) {
  const std::string original = "the page";
  const auto stream = brotli(original);
  const std::vector<std::uint8_t> truncated(stream.begin(), stream.end() - 1);
  auto corrupt = stream;
  corrupt[0] ^= 0xFF;

  // The stream's 8 bytes exactly fill the 7 + 1 byte buffer, so decoding succeeds and only the
  // size comparison refuses it.
  EXPECT_FALSE(decompress(Entry{"/shorter", stream, original.size() - 1}));
  EXPECT_FALSE(decompress(Entry{"/longer", stream, original.size() + 1}));
  EXPECT_FALSE(decompress(Entry{"/truncated", truncated, original.size()}));
  EXPECT_FALSE(decompress(Entry{"/corrupt", corrupt, original.size()}));
  // Even an empty file has a stream of at least one byte, so no input at all is an incomplete
  // stream.
  EXPECT_FALSE(decompress(Entry{"/empty", {}, 0}));
}

}  // namespace
}  // namespace nubo::resources
