#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sync/log/columns.h"
#include "sync/log/hlc.h"
#include "sync/log/value.h"

// A batch: one device's writes to some fields of some rows, as it publishes them. The writer
// is the batch's device; a write names the version it replaced (its base), which may be
// another device's.
namespace nubo::sync {

struct FieldWrite {
  int field = 0;
  Value value;
  Hlc hlc = 0;
  std::optional<Version> base;
  std::optional<Value> previous;  // only for a task's parent
  friend bool operator==(const FieldWrite&, const FieldWrite&) = default;
};

struct RowWrites {
  RowKind kind = RowKind::Task;
  std::string id;
  std::vector<FieldWrite> fields;
  friend bool operator==(const RowWrites&, const RowWrites&) = default;
};

struct Batch {
  std::vector<RowWrites> rows;
  friend bool operator==(const Batch&, const Batch&) = default;
};

struct DecodeError {
  std::string text;
};

std::vector<std::uint8_t> encode(const Batch& batch);

// Reads a batch, checking everything an apply relies on: known kinds and fields, the value
// types each column accepts, existence as 0 or 1, valid UTF-8, device ids as lower-case hex,
// nothing left over. Bytes that are not such a batch are refused, never half read.
std::expected<Batch, DecodeError> decode(std::span<const std::uint8_t> bytes);

// A device id as this program makes them: 1 to 64 lower-case hexadecimal digits.
bool isDeviceId(std::string_view text);

}  // namespace nubo::sync
