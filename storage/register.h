#pragma once

#include "bridge/router.h"
#include "storage/storage_service.h"

namespace nubo::storage {

// Offers `service` to the UI as the bridge service "storage" with the operations "load",
// "execute", "select" and "close", all run on worker threads. `service` must outlive `router`'s use.
void registerStorageService(bridge::Router& router, StorageService& service);

}  // namespace nubo::storage
