#pragma once

#include "update/config.h"

namespace nubo::app {

// Set per executable: only the build that the end-to-end tests drive allows WebDriver in.
extern const bool kAllowAutomation;

// The updater's settings for this executable: the product always uses its build-time
// constants; the automation build lets a test point it at a release server of its own.
update::UpdaterConfig updaterConfig();

}  // namespace nubo::app
