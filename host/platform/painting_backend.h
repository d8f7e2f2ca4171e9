#pragma once

#include <filesystem>

namespace nubo::platform {

// Whether the only GL this process could draw with is Mesa's software rasterizer: no GPU render
// node in `driFolder` that this user may open, or software forced by the `alwaysSoftware` setting
// (the value of LIBGL_ALWAYS_SOFTWARE, or null).
bool glIsSoftware(const std::filesystem::path& driFolder, const char* alwaysSoftware);

// Where GL is software, the web process paints its tiles on the CPU rather than through the
// rasterizer: painting through it costs a long frame the first time each new kind of drawing
// appears (a large blurred shadow stalls a frame for 100 ms or more) and tens of megabytes of
// memory, for nothing a GPU gives. A choice already in the environment is kept. Call before any
// thread starts, since it sets the environment the web process inherits.
void paintOnCpuWhereGlIsSoftware();

}  // namespace nubo::platform
