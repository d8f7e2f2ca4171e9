/*
 * Binds the page-facing method names of "sync" to one SyncService, passing call arguments on only
 * to connect and restoreConflict. The handlers hold the service by reference, so it must outlive
 * every call the router can still make.
 */
#include "register.h"

namespace nubo::sync::service {

void registerSyncService(bridge::Router& router, SyncService& service) {
  router.add("sync", "status", [&service](const bridge::Call&) { return service.status(); });
  router.add("sync", "connect", [&service](const bridge::Call& call) { return service.connect(call.args); });
  router.add("sync", "syncNow", [&service](const bridge::Call&) { return service.syncNow(); });
  router.add("sync", "disconnect", [&service](const bridge::Call&) { return service.disconnect(); });
  router.add("sync", "conflicts", [&service](const bridge::Call&) { return service.conflicts(); });
  router.add("sync", "restoreConflict", [&service](const bridge::Call& call) { return service.restoreConflict(call.args); });
}

}  // namespace nubo::sync::service
