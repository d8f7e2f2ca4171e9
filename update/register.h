#pragma once

#include "bridge/router.h"
#include "updater.h"

namespace nubo::update {

// Registers the service "updater" with the operations "check", "download" and "install".
// When the configuration fails the start-up check, every operation answers that error.
void registerUpdater(nubo::bridge::Router& router, Updater& updater);

}  // namespace nubo::update
