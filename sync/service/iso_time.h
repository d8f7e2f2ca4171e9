#pragma once

#include <cstdint>
#include <string>

namespace nubo::sync::service {

// "2026-06-01T09:30:00.000Z" for milliseconds since 1970, as the page reads times.
std::string isoUtc(std::int64_t millis);
std::string isoUtcNow();

}  // namespace nubo::sync::service
