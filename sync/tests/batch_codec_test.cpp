/*
 * Checks that encode and decode agree on a batch held in memory, and that decode returns an error
 * for bytes that are not exactly one well-formed batch. One sample batch feeds both the round trip
 * and the truncation test. The malformed cases mostly start from a small valid batch and spoil one
 * thing each, so a refusal points at one rule.
 */
#include <gtest/gtest.h>

#include <limits>

#include "sync/log/batch.h"

namespace nubo::sync {
namespace {

// The values sit at the edges of what the format must carry: a null, text outside ASCII, the
// lowest signed and highest unsigned 64-bit numbers, and base versions from two devices, one of
// which returns in a later row.
Batch sampleBatch() {
  Batch batch;
  batch.rows.push_back(RowWrites{RowKind::Task, "t1", {
      FieldWrite{0, std::int64_t{1}, 70, std::nullopt, std::nullopt},
      FieldWrite{1, Value{}, 70, Version{12, "0a"}, Value{std::string("old-parent")}},
      FieldWrite{2, std::string("a0V"), 71, Version{12, "0b"}, std::nullopt},
      FieldWrite{3, std::string("日本語のタイトル"), 72, std::nullopt, std::nullopt},
      FieldWrite{5, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(), std::nullopt, std::nullopt},
  }});
  // The last member is present but holds null, which must stay different from the nullopt used
  // when it is absent.
  batch.rows.push_back(RowWrites{RowKind::Task, "t2", {FieldWrite{1, std::string("t1"), 80, std::nullopt, Value{}}}});
  // 0.1 + 0.2 is not the same double as 0.3, so rounding to a few digits on the way would break
  // the comparison.
  batch.rows.push_back(RowWrites{RowKind::Run, "r1", {
      FieldWrite{3, 0.1 + 0.2, 90, std::nullopt, std::nullopt},
      FieldWrite{4, -1.5e300, 90, Version{1, "0a"}, std::nullopt},
  }});
  return batch;
}

TEST(BatchCodec, ReadsBackExactlyWhatItWrote) {
  Batch batch = sampleBatch();
  auto bytes = encode(batch);
  auto read = decode(bytes);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(*read, batch);
  EXPECT_EQ(decode(encode(Batch{})).value(), Batch{});
}

TEST(BatchCodec, RefusesEveryTruncation) {
  auto bytes = encode(sampleBatch());
  // Stops one byte short of the full size, because the whole batch is valid.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(decode(std::span(bytes).first(size))) << "prefix of " << size << " bytes";
  }
}

TEST(BatchCodec, RefusesMalformedBatches) {
  auto encoded = [](RowKind kind, FieldWrite write) { return encode(Batch{{RowWrites{kind, "t", {std::move(write)}}}}); };
  auto withByteAt = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
  };
  // Without base versions the device count at byte 9 is 0, so byte 10 is the row count and byte 11
  // the first row's kind; the cases below rely on these offsets.
  auto valid = encoded(RowKind::Task, FieldWrite{3, std::string("x"), 1, std::nullopt, std::nullopt});
  auto trailing = valid;
  trailing.push_back(0);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"not a batch", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"newer format", withByteAt(valid, 8, 2)},
      {"unknown table", withByteAt(valid, 11, 7)},
      {"bytes after the end", trailing},
      {"unknown field", encoded(RowKind::Task, FieldWrite{8, std::string("x"), 1, std::nullopt, std::nullopt})},
      {"required text given as null", encoded(RowKind::Task, FieldWrite{3, Value{}, 1, std::nullopt, std::nullopt})},
      {"today given as text", encoded(RowKind::Task, FieldWrite{5, std::string("1"), 1, std::nullopt, std::nullopt})},
      {"existence neither 0 nor 1", encoded(RowKind::Task, FieldWrite{0, std::int64_t{2}, 1, std::nullopt, std::nullopt})},
      {"text not UTF-8", encoded(RowKind::Task, FieldWrite{3, std::string("\xff\xfe"), 1, std::nullopt, std::nullopt})},
      {"surrogate in UTF-8", encoded(RowKind::Task, FieldWrite{3, std::string("\xed\xa0\x80"), 1, std::nullopt, std::nullopt})},
      {"base device not hex", encoded(RowKind::Task, FieldWrite{3, std::string("x"), 1, Version{1, "ZZ"}, std::nullopt})},
      {"moved from a parent of the wrong type",
       encoded(RowKind::Task, FieldWrite{1, Value{}, 1, std::nullopt, Value{std::int64_t{4}}})},
      {"field twice", encode(Batch{{RowWrites{RowKind::Task, "t", {FieldWrite{3, std::string("x"), 1, {}, {}},
                                                                   FieldWrite{3, std::string("y"), 2, {}, {}}}}}})},
      {"empty id", encode(Batch{{RowWrites{RowKind::Run, "", {}}}})},
      {"elapsed time not a number",
       encoded(RowKind::Run, FieldWrite{4, std::numeric_limits<double>::quiet_NaN(), 1, std::nullopt, std::nullopt})},
      {"elapsed time infinite",
       encoded(RowKind::Run, FieldWrite{4, std::numeric_limits<double>::infinity(), 1, std::nullopt, std::nullopt})},
  };
  // If the unspoiled batch were refused too, the refusals below would prove nothing.
  ASSERT_TRUE(decode(valid));
  for (const auto& c : cases) {
    EXPECT_FALSE(decode(c.bytes)) << c.name;
  }
}

// The count is stored seven bits to a byte, lowest first: 0x68 + 7 * 128 = 104 + 896 = 1000.
TEST(BatchCodec, RefusesCountsLargerThanTheBatch) {
  // "NUBOSYNC", format 1, no devices, then a row count of 1000 in a batch of 12 bytes: a
  // reader that reserved room for the count first would be at the batch's mercy.
  std::vector<std::uint8_t> bytes{'N', 'U', 'B', 'O', 'S', 'Y', 'N', 'C', 1, 0, 0xe8, 0x07};
  auto read = decode(bytes);
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().text.find("count"), std::string::npos) << read.error().text;
}

}  // namespace
}  // namespace nubo::sync
