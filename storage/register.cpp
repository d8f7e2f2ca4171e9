#include "storage/register.h"

namespace nubo::storage {

void registerStorageService(bridge::Router& router, StorageService& service) {
  router.add(
      "storage", "load", [&service](const bridge::Call& call) { return service.load(call.args); },
      bridge::Runs::onWorker);
  router.add(
      "storage", "execute", [&service](const bridge::Call& call) { return service.execute(call.args); },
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
