#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <expected>
#include <string>

#include "bridge/service.h"

namespace nubo::storage {

// Binds the request's `values` (a JSON list) to the parameters of one statement. `$N` and
// `?N` take the N-th value (from 1); bare `?` take the values in turn, counting bare `?` only,
// across all statements of one text, hence the counter the caller keeps. A slot that a `?N`
// left empty (`?3` alone leaves 1 and 2) takes nothing. Once a parameter asks for a value past
// the end of the list, it and every later parameter stay NULL.
//
// null binds NULL, a string TEXT, any number REAL (SQLite's column affinity then stores whole
// numbers in INTEGER columns as integers), and true, false, lists and objects the TEXT of their
// compact JSON.
//
// The statement keeps pointers into `values` until its bindings are cleared.
std::expected<void, bridge::Failure> bindParameters(sqlite3_stmt* statement, const bridge::Json& values,
                                                    std::size_t& bareParametersTaken);

}  // namespace nubo::storage
