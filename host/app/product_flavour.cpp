#include "host/app/build_flavour.h"

namespace nubo::app {

extern const bool kAllowAutomation = false;

update::UpdaterConfig updaterConfig() { return update::productConfig(); }

}  // namespace nubo::app
