#pragma once

#include <cstdint>

#include <glib.h>

namespace nubo::platform {

// The wall clock in milliseconds since 1970, the page's Date.now().
inline std::int64_t epochMs() { return g_get_real_time() / 1000; }

}  // namespace nubo::platform
