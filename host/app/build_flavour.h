#pragma once

#include <string>

#include "update/config.h"

namespace nubo::app {

// Set per executable: only the build that the end-to-end tests drive allows WebDriver in.
extern const bool kAllowAutomation;

// The version this program runs as: the build's. The end-to-end tests' build keeps it where the
// tests can rewrite it in a copy of the program file, which makes a newer version of the same
// build without building it again.
std::string runningVersion();

// The updater's settings for this executable: the product always uses its build-time
// constants; the automation build lets a test point it at a release server of its own.
update::UpdaterConfig updaterConfig();

}  // namespace nubo::app
