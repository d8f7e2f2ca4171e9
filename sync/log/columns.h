#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The synced tables and their columns. A field is addressed by (kind, number): number 0 says
// whether the row exists, number i >= 1 is the table's i-th column after `id`, the same bit
// order the capture triggers of the migration write (bit i - 1).
namespace nubo::sync {

enum class RowKind : std::uint8_t { Task = 0, Run = 1 };

inline constexpr int kExistsField = 0;

// Which value types a column accepts; a batch that carries another type is refused.
enum ValueType : std::uint8_t { kNull = 1, kInteger = 2, kReal = 4, kText = 8 };

struct Column {
  std::string_view name;
  std::uint8_t accepts;  // ValueType bits
  bool required;         // NOT NULL without a default the engine could rely on
};

struct TableColumns {
  std::string_view table;
  std::span<const Column> columns;  // after id, in field order (field = index + 1)
};

const TableColumns& columnsOf(RowKind kind);
bool isRowKind(std::uint8_t raw);

// The field of a task's parent: the one whose previous value a batch carries, so that a move
// that would close a cycle can give way to where the task stood before.
inline constexpr int kTaskParentField = 1;
inline constexpr int kTaskPositionField = 2;

}  // namespace nubo::sync
