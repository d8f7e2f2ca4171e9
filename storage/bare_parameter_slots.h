#pragma once

#include <string_view>
#include <vector>

namespace nubo::storage {

// SQLite names a statement's parameter slots by what the text wrote there, but gives no name
// both to a bare `?` and to a slot no parameter holds: `?3` alone leaves slots 1 and 2 empty, and
// `SELECT ?3, ?` holds its bare `?` in slot 4; and in `SELECT ?, ?1` the bare `?`'s slot is named
// "?1". Which slots hold a bare `?` can only be read from the text.
//
// Answers, for slots 0 to `slotCount`, whether a bare `?` holds the slot, reading one
// statement's `sql` as SQLite's tokenizer does: `?NNN` takes slot NNN; a bare `?` and each name
// not seen before take the slot after the highest so far; literals, quoted names and comments
// hold no parameters.
std::vector<bool> bareParameterSlots(std::string_view sql, int slotCount);

}  // namespace nubo::storage
