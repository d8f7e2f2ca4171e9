#pragma once

#include "host/resources/table.h"

namespace nubo::resources {

// Defined by the source nubo-embed generates; each program links exactly one such table.
const Table& embeddedTable();

}  // namespace nubo::resources
