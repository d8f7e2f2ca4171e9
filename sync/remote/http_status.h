#pragma once

#include <string>

#include "remote_error.h"

namespace nubo::sync::remote {

// The error an unexpected HTTP status stands for, with a text naming what was being done.
RemoteError statusError(long status, const std::string& doing);

}  // namespace nubo::sync::remote
