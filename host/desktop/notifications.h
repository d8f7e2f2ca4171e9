#pragma once

#include "bridge/router.h"
#include "bridge/worker_pool.h"

namespace nubo::desktop {

// Service "notifications": "isPermissionGranted" → true, "requestPermission" → "granted",
// "notify" {options: {title, body}} answers at once; the notification is shown in the
// background and its outcome dropped.
void registerNotifications(bridge::Router& router, bridge::WorkerPool& background);

}  // namespace nubo::desktop
