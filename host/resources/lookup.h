#pragma once

#include <string_view>

#include "host/resources/table.h"

namespace nubo::resources {

// The entry that answers a request path: one trailing "/" removed, percent escapes decoded,
// nothing left meaning "/index.html"; then the path itself, the path + ".html", the path +
// "/index.html", and last "/index.html", so every path the table lacks answers the page and
// the UI can route its own paths. Null only when the table has no "/index.html".
const Entry* findEntry(const Table& table, std::string_view requestPath);

}  // namespace nubo::resources
