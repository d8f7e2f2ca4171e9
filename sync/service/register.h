#pragma once

#include "bridge/router.h"
#include "sync/service/sync_service.h"

namespace nubo::sync::service {

// Service "sync": status, connect, syncNow, disconnect, conflicts, restoreConflict, on workers.
void registerSyncService(bridge::Router& router, SyncService& service);

}  // namespace nubo::sync::service
