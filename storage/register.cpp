/*
 * Connects the storage service to the bridge router, one handler per operation. The handlers hold
 * only a reference to the service and pass it the call's arguments; load and close return their
 * result, while execute and select write JSON text into the string they are given.
 */
#include "storage/register.h"

#include "bridge/json_text.h"

namespace nubo::storage {

void registerStorageService(bridge::Router& router, StorageService& service) {
  router.add(
      "storage", "load", [&service](const bridge::Call& call) { return service.load(call.args); },
      bridge::Runs::onWorker);
  // Written as text, like the rows: an execute costs little more than SQLite's own work.
  router.addText(
      "storage", "execute",
      [&service](const bridge::Call& call, std::string& out) -> bridge::Written {
        auto result = service.execute(call.args);
        if (!result) return std::unexpected(result.error());
        // Written only once the result is known; three changed rows and a last id of 17 give
        // [3,17].
        out += '[';
        bridge::appendJsonInteger(out, static_cast<std::int64_t>(result->rowsAffected));
        out += ',';
        bridge::appendJsonInteger(out, result->lastInsertId);
        out += ']';
        return {};
      },
      bridge::Runs::onWorker);
  router.addText(
      "storage", "select",
      [&service](const bridge::Call& call, std::string& out) { return service.select(call.args, out); },
      bridge::Runs::onWorker);
  router.add(
      "storage", "close", [&service](const bridge::Call& call) { return service.close(call.args); },
      bridge::Runs::onWorker);
}

}  // namespace nubo::storage
