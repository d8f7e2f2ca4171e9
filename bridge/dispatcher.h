#pragma once

#include <functional>
#include <string>

#include "bridge/router.h"
#include "bridge/worker_pool.h"

namespace nubo::bridge {

// Carries one request from the page to its handler and its answer back to the main thread,
// exactly once, whatever the handler does. The answer arrives as its document text (see
// answer.h), written on the worker, so the main thread only hands it on.
class Dispatcher {
 public:
  using Complete = std::function<void(std::string answer)>;
  using DeliverEvent = std::function<void(const std::string& channel, const Json& payload)>;
  // Runs a task on the main thread later, in the order posted, whichever thread posts it: the
  // host's main loop, which the bridge itself knows nothing of.
  using PostToMainThread = std::function<void(std::function<void()> task)>;

  Dispatcher(const Router& router, WorkerPool& workers, PostToMainThread postToMainThread, DeliverEvent deliverEvent);
  // Events of requests in flight reach the dispatcher they were sent through.
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Called on the main thread; `complete` is called later on the main thread.
  void dispatch(const std::string& service, const std::string& operation, Json args, Complete complete);

 private:
  const Router& router_;
  WorkerPool& workers_;
  PostToMainThread postToMainThread_;
  EmitEvent emit_;
};

}  // namespace nubo::bridge
