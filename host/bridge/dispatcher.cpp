/*
 * Takes a request from its two names to an answer. The route is looked up, its handler runs either
 * right here on the main thread or on a worker, and a worker's result is posted back to the main
 * thread before it is handed on. Events take that same queue, so what a worker's handler emits is
 * posted ahead of its reply.
 */
#include "dispatcher.h"

#include <exception>
#include <memory>

namespace nubo::bridge {

Dispatcher::Dispatcher(const Router& router, WorkerPool& workers, platform::MainThreadQueue& mainThread,
                       DeliverEvent deliverEvent)
    : router_(router),
      workers_(workers),
      mainThread_(mainThread),
      emit_([&mainThread, deliver = std::move(deliverEvent)](std::string_view channel, Json payload) {
        // The channel is only a view of the emitter's string, which may be gone when the queue
        // gets here, so the closure carries its own copy.
        mainThread.post([deliver, channel = std::string(channel), payload = std::move(payload)] {
          deliver(channel, payload);
        });
      }) {}

void Dispatcher::dispatch(const std::string& service, const std::string& operation, Json args,
                          Complete complete) {
  const Route* route = router_.find(service, operation);
  if (!route) {
    complete(std::unexpected("unknown host operation " + service + "." + operation));
    return;
  }
  if (route->runs == Runs::onMainThread) {
    complete(run(*route, args));
    return;
  }
  // The job holds bare pointers to this dispatcher and to the route, so both must outlive the
  // queued work.
  workers_.post([this, route, args = std::move(args), complete = std::move(complete)]() mutable {
    auto reply = std::make_shared<Reply>(run(*route, args));
    // The closure's captures are const, but the reply behind the shared pointer is not, so it can
    // still be moved out.
    mainThread_.post([complete = std::move(complete), reply] { complete(std::move(*reply)); });
  });
}

Reply Dispatcher::run(const Route& route, const Json& args) const {
  // A handler that throws after all (a JSON type error, an allocation failure) still answers.
  try {
    return route.handler(Call{args, emit_});
  } catch (const std::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace nubo::bridge
