#pragma once

#include <functional>
#include <string>

#include "host/bridge/router.h"
#include "host/bridge/worker_pool.h"
#include "host/platform/main_thread.h"

namespace nubo::bridge {

// Carries one request from the page to its handler and its answer back to the main thread,
// exactly once, whatever the handler does. The answer arrives as its document text (see
// answer.h), written on the worker, so the main thread only hands it on.
class Dispatcher {
 public:
  using Complete = std::function<void(std::string answer)>;
  using DeliverEvent = std::function<void(const std::string& channel, const Json& payload)>;

  Dispatcher(const Router& router, WorkerPool& workers, platform::MainThreadQueue& mainThread,
             DeliverEvent deliverEvent);

  // Called on the main thread; `complete` is called later on the main thread.
  void dispatch(const std::string& service, const std::string& operation, Json args, Complete complete);

 private:
  const Router& router_;
  WorkerPool& workers_;
  platform::MainThreadQueue& mainThread_;
  EmitEvent emit_;
};

}  // namespace nubo::bridge
