/*
 * Defines the ordered column lists of the two synced tables and picks one by row kind, so that SQL
 * text and field numbers come from the same arrays.
 */
#include "sync/log/columns.h"

#include <array>

namespace nubo::sync {
namespace {

// The order fixes the field numbers: parent_id at index 0 is field 1 and position at index 1 is
// field 2, matching kTaskParentField and kTaskPositionField.
constexpr std::array kTaskColumns{
    Column{"parent_id", kNull | kText, false},
    Column{"position", kText, true},
    Column{"title", kText, true},
    Column{"done_at", kNull | kText, false},
    Column{"today", kInteger, true},
    Column{"created_at", kText, true},
    Column{"updated_at", kText, true},
};

constexpr std::array kRunColumns{
    Column{"task_id", kNull | kText, false},
    Column{"status", kText, true},
    Column{"target_time", kInteger | kReal, true},
    Column{"elapsed_time", kInteger | kReal, true},
    Column{"title_snapshot", kText, true},
    Column{"ancestor_titles_snapshot", kText, true},
    Column{"created_at", kText, true},
    Column{"updated_at", kText, true},
};

const TableColumns kTasks{"tasks", kTaskColumns};
const TableColumns kRuns{"task_histories", kRunColumns};

}  // namespace

const TableColumns& columnsOf(RowKind kind) { return kind == RowKind::Task ? kTasks : kRuns; }

bool isRowKind(std::uint8_t raw) { return raw <= static_cast<std::uint8_t>(RowKind::Run); }

}  // namespace nubo::sync
