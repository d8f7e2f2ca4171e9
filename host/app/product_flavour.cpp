/*
 * Gives the product's fixed answers: no automation, and the built-in version and updater settings.
 */
#include "host/app/build_flavour.h"
#include "identity/identity.h"

namespace nubo::app {

extern const bool kAllowAutomation = false;

std::string runningVersion() { return identity::kVersion; }

update::UpdaterConfig updaterConfig() { return update::productConfig(); }

}  // namespace nubo::app
