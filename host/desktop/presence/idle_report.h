#pragma once

#include <cstdint>
#include <functional>

namespace nubo::desktop {

// Told when no input has come for the threshold (idle) and when input comes again, with the
// moment of the last input in epoch milliseconds.
using IdleReport = std::function<void(bool idle, std::int64_t lastInput)>;

}  // namespace nubo::desktop
