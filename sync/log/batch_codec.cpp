// The batch's bytes: "NUBOSYNC", a format byte, then varints (LEB128), zig-zag integers,
// little-endian doubles and length-prefixed texts. Base versions name their device through a
// table at the front, since one batch mostly replaces a few devices' writes over and over.
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "sync/log/batch.h"

namespace nubo::sync {
namespace {

constexpr std::string_view kMagic = "NUBOSYNC";
constexpr std::uint8_t kFormat = 1;
// Counted in bytes, not characters. Only decode enforces it; encode writes the id as it is given.
constexpr std::size_t kMaxIdBytes = 256;
// These numbers are stored in the batch, so changing one would make existing batches unreadable
// under the same format byte.
enum Tag : std::uint8_t { kTagNull = 0, kTagInteger = 1, kTagReal = 2, kTagText = 3 };

class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(b); }
  void varint(std::uint64_t v) {
    // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300
    // becomes 0xac 0x02, and 0 is the single byte 0x00.
    while (v >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(v));
  }
  void text(std::string_view s) {
    varint(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void value(const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) {
      byte(kTagNull);
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
      byte(kTagInteger);
      // Zig-zag keeps small negative numbers short: 3 becomes 6 and -3 becomes 5. The right shift
      // by 63 gives all ones for a negative number and zero otherwise.
      varint((static_cast<std::uint64_t>(*i) << 1) ^ static_cast<std::uint64_t>(*i >> 63));
    } else if (const auto* d = std::get_if<double>(&value)) {
      byte(kTagReal);
      auto bits = std::bit_cast<std::uint64_t>(*d);
      for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    } else {
      byte(kTagText);
      text(std::get<std::string>(value));
    }
  }
  // Moves the buffer out, so it is the last call on a Writer.
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// Reads front to back over bytes it does not own, so they must outlive it. at_ never passes the
// end: each read checks what is left before advancing. After an error the position may lie inside
// an item, so callers give up instead of reading on.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  bool atEnd() const { return at_ == in_.size(); }
  std::size_t left() const { return in_.size() - at_; }

  std::expected<std::uint8_t, DecodeError> byte() {
    if (atEnd()) return fail("the batch ends too early");
    return in_[at_++];
  }
  std::expected<std::uint64_t, DecodeError> varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      auto b = byte();
      if (!b) return std::unexpected(b.error());
      // The tenth byte has room only for bit 63; any higher payload bit would be shifted out
      // silently. If that byte still asks for more, the loop ends and the number is refused below.
      if (shift == 63 && (*b & 0x7e) != 0) return fail("a number in the batch is too large");
      v |= static_cast<std::uint64_t>(*b & 0x7f) << shift;
      if ((*b & 0x80) == 0) return v;
    }
    return fail("a number in the batch is too large");
  }
  // Everything counted this way takes at least one byte, so a count above the bytes left cannot be
  // honest. This stops a few bytes from demanding a huge loop or allocation.
  std::expected<std::uint64_t, DecodeError> count() {
    auto n = varint();
    if (n && *n > left()) return fail("a count in the batch is larger than the batch");
    return n;
  }
  std::expected<std::string, DecodeError> text() {
    auto n = count();
    if (!n) return std::unexpected(n.error());
    // count() has already made sure that n bytes remain, so this copy stays inside the input.
    std::string s(reinterpret_cast<const char*>(in_.data() + at_), *n);
    at_ += *n;
    if (!validUtf8(s)) return fail("a text in the batch is not UTF-8");
    return s;
  }
  std::expected<Value, DecodeError> value() {
    auto tag = byte();
    if (!tag) return std::unexpected(tag.error());
    switch (*tag) {
      case kTagNull: return Value{};
      case kTagInteger: {
        auto z = varint();
        if (!z) return std::unexpected(z.error());
        // Undoes the zig-zag: for 5, the shift gives 2 and the low bit turns into all ones, so the
        // result is ~2 = -3. For 6 the mask is zero and the result is 3.
        return Value{static_cast<std::int64_t>((*z >> 1) ^ (~(*z & 1) + 1))};
      }
      case kTagReal: {
        // Checked once for all eight bytes, since the loop below indexes the input directly.
        if (left() < 8) return fail("the batch ends too early");
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(in_[at_++]) << (8 * i);
        // SQLite would store a NaN as NULL and the page's JSON has no infinity: either would
        // stop the row from being written, and every later batch of its device with it.
        double number = std::bit_cast<double>(bits);
        if (!std::isfinite(number)) return fail("the batch holds a number that is not finite");
        return Value{number};
      }
      case kTagText: {
        auto s = text();
        if (!s) return std::unexpected(s.error());
        return Value{std::move(*s)};
      }
      default: return fail("the batch holds a value of unknown type");
    }
  }
  static std::unexpected<DecodeError> fail(std::string text) { return std::unexpected(DecodeError{std::move(text)}); }

 private:
  static bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
      auto c = static_cast<unsigned char>(s[i]);
      // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
      // an impossible lead.
      std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      if (n == 0 || i + n > s.size()) return false;
      // The mask drops the length bits. For 0xc3 0xa9, n is 2, 0xc3 & 0x1f leaves 3, and the loop
      // makes 3 << 6 | 0x29 = 0xe9.
      std::uint32_t cp = n == 1 ? c : c & (0x7f >> n);
      for (std::size_t k = 1; k < n; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 2) return false;
        cp = (cp << 6) | (cc & 0x3f);
      }
      // A code point spelled longer than necessary is refused, such as 0xc0 0x80 for 0, as are
      // surrogates and anything above 0x10ffff.
      bool overlong = (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
      if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
      i += n;
    }
    return true;
  }

  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

// Gives the bit that a column's accepts mask is tested against, not the Tag stored in the batch.
// It depends on Value listing its alternatives as null, integer, real, text.
std::uint8_t typeOf(const Value& value) {
  switch (value.index()) {
    case 0: return kNull;
    case 1: return kInteger;
    case 2: return kReal;
    default: return kText;
  }
}

// The field number must already be known to fit the row's kind, because it indexes the column
// table unchecked; decode tests it first.
std::expected<void, DecodeError> checkField(RowKind kind, const FieldWrite& write) {
  if (write.field == kExistsField) {
    const auto* flag = std::get_if<std::int64_t>(&write.value);
    if (flag == nullptr || (*flag != 0 && *flag != 1)) return Reader::fail("a row's existence is neither 0 nor 1");
    return {};
  }
  // Column fields count from 1, so field 1 is columns[0].
  const Column& column = columnsOf(kind).columns[static_cast<std::size_t>(write.field - 1)];
  if ((typeOf(write.value) & column.accepts) == 0) {
    return Reader::fail("the batch holds a value of the wrong type for " + std::string(column.name));
  }
  return {};
}

}  // namespace

bool isDeviceId(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Works in two passes, because the device table precedes the rows that refer to it. Nothing is
// validated here: the caller supplies each row's fields in strictly ascending order and values
// their columns accept, or decode will refuse the result.
std::vector<std::uint8_t> encode(const Batch& batch) {
  std::map<std::string, std::uint64_t> devices;
  std::vector<const std::string*> deviceOrder;
  for (const auto& row : batch.rows) {
    for (const auto& write : row.fields) {
      // emplace succeeds only for a device not seen before, and its index is the map's size before
      // insertion. Bases from a1, b2, a1 give the table a1, b2. The pointers kept in deviceOrder
      // refer to strings in the batch, which outlives them.
      if (write.base && devices.emplace(write.base->device, devices.size()).second) {
        deviceOrder.push_back(&write.base->device);
      }
    }
  }
  Writer out;
  for (char c : kMagic) out.byte(static_cast<std::uint8_t>(c));
  out.byte(kFormat);
  out.varint(deviceOrder.size());
  for (const auto* device : deviceOrder) out.text(*device);
  out.varint(batch.rows.size());
  for (const auto& row : batch.rows) {
    out.byte(static_cast<std::uint8_t>(row.kind));
    out.text(row.id);
    out.varint(row.fields.size());
    for (const auto& write : row.fields) {
      out.varint(static_cast<std::uint64_t>(write.field));
      out.value(write.value);
      out.varint(write.hlc);
      if (write.base) {
        // Shifted by one so that 0 can mean no base: the first device in the table is written as
        // 1, and only then does the base's hlc follow.
        out.varint(devices.at(write.base->device) + 1);
        out.varint(write.base->hlc);
      } else {
        out.varint(0);
      }
      // The extra byte exists only for this field, so decode must test the same condition or every
      // later byte would be misread.
      if (row.kind == RowKind::Task && write.field == kTaskParentField) {
        out.byte(write.previous ? 1 : 0);
        if (write.previous) out.value(*write.previous);
      }
    }
  }
  return out.take();
}

// Reads in exactly the order encode writes, checking each item before it is used. The batch is
// returned only once everything has passed, so an error on the last row discards the earlier ones
// too.
std::expected<Batch, DecodeError> decode(std::span<const std::uint8_t> bytes) {
  // The length test comes first, so that memcmp and the format byte stay within the input.
  if (bytes.size() < kMagic.size() + 1 ||
      std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
    return Reader::fail("this is not a batch of changes");
  }
  if (bytes[kMagic.size()] != kFormat) return Reader::fail("the batch was written in a newer format");
  Reader in(bytes.subspan(kMagic.size() + 1));

  auto deviceCount = in.count();
  if (!deviceCount) return std::unexpected(deviceCount.error());
  std::vector<std::string> devices;
  for (std::uint64_t i = 0; i < *deviceCount; ++i) {
    auto device = in.text();
    if (!device) return std::unexpected(device.error());
    if (!isDeviceId(*device)) return Reader::fail("the batch names a device id that is not one");
    devices.push_back(std::move(*device));
  }

  Batch batch;
  auto rowCount = in.count();
  if (!rowCount) return std::unexpected(rowCount.error());
  for (std::uint64_t r = 0; r < *rowCount; ++r) {
    RowWrites row;
    auto kind = in.byte();
    if (!kind) return std::unexpected(kind.error());
    if (!isRowKind(*kind)) return Reader::fail("the batch holds a row of an unknown table");
    row.kind = static_cast<RowKind>(*kind);
    auto id = in.text();
    if (!id) return std::unexpected(id.error());
    if (id->empty() || id->size() > kMaxIdBytes) return Reader::fail("the batch holds a row without a usable id");
    row.id = std::move(*id);
    auto fieldCount = in.count();
    if (!fieldCount) return std::unexpected(fieldCount.error());
    std::uint64_t lastField = 0;
    for (std::uint64_t f = 0; f < *fieldCount; ++f) {
      FieldWrite write;
      auto field = in.varint();
      if (!field) return std::unexpected(field.error());
      // Tested on the full 64-bit number, before the cast to int could cut it down and before
      // checkField uses it as an index.
      if (*field > columnsOf(row.kind).columns.size()) return Reader::fail("the batch holds an unknown field");
      // Strictly ascending order rules out duplicates with one comparison: 1, 4, 4 and 1, 4, 2
      // both fail at the third field. The first field is exempt because lastField holds nothing
      // yet.
      if (f > 0 && *field <= lastField) return Reader::fail("the batch holds a field twice or out of order");
      lastField = *field;
      write.field = static_cast<int>(*field);
      auto value = in.value();
      if (!value) return std::unexpected(value.error());
      write.value = std::move(*value);
      auto hlc = in.varint();
      if (!hlc) return std::unexpected(hlc.error());
      write.hlc = *hlc;
      auto baseDevice = in.varint();
      if (!baseDevice) return std::unexpected(baseDevice.error());
      // Equality is allowed because references are one higher than the index: with two devices, 2
      // means devices[1] and 3 is refused.
      if (*baseDevice > devices.size()) return Reader::fail("the batch names a device it does not list");
      if (*baseDevice > 0) {
        auto baseHlc = in.varint();
        if (!baseHlc) return std::unexpected(baseHlc.error());
        write.base = Version{*baseHlc, devices[*baseDevice - 1]};
      }
      if (row.kind == RowKind::Task && write.field == kTaskParentField) {
        auto hasPrevious = in.byte();
        if (!hasPrevious) return std::unexpected(hasPrevious.error());
        // Only 0 and 1 are accepted, so that the flag has a single spelling for each meaning.
        if (*hasPrevious > 1) return Reader::fail("the batch holds a malformed move");
        if (*hasPrevious == 1) {
          auto previous = in.value();
          if (!previous) return std::unexpected(previous.error());
          // The previous parent must satisfy the same column rule as the new one, so it is wrapped
          // as a write to that field for checkField; the hlc of 0 is not looked at.
          FieldWrite asValue{write.field, *previous, 0, std::nullopt, std::nullopt};
          if (auto ok = checkField(row.kind, asValue); !ok) return std::unexpected(ok.error());
          write.previous = std::move(*previous);
        }
      }
      if (auto ok = checkField(row.kind, write); !ok) return std::unexpected(ok.error());
      row.fields.push_back(std::move(write));
    }
    batch.rows.push_back(std::move(row));
  }
  // Leftover bytes mean the counts and the content disagree, so the whole batch is refused.
  if (!in.atEnd()) return Reader::fail("the batch has bytes after its end");
  return batch;
}

}  // namespace nubo::sync
