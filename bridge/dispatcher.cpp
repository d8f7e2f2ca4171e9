/*
 * Finds the handler of a request, runs it on the calling thread or on a worker, and hands the
 * answer text to `complete`. Events and worker answers share postToMainThread_, so what a worker's
 * handler emits while it runs is posted ahead of its answer.
 */
#include "bridge/dispatcher.h"

#include <memory>

#include "bridge/answer.h"

namespace nubo::bridge {

Dispatcher::Dispatcher(const Router& router, WorkerPool& workers, PostToMainThread postToMainThread,
                       DeliverEvent deliverEvent)
    : router_(router),
      workers_(workers),
      postToMainThread_(std::move(postToMainThread)),
      emit_([this, deliver = std::move(deliverEvent)](std::string_view channel, Json payload) {
        // The channel is copied because the view may be gone when the task runs.
        postToMainThread_([deliver, channel = std::string(channel), payload = std::move(payload)] {
          deliver(channel, payload);
        });
      }) {}

void Dispatcher::dispatch(const std::string& service, const std::string& operation, Json args,
                          Complete complete) {
  const Route* route = router_.find(service, operation);
  if (!route) {
    complete(answerDocument(Failure{FailureCode::unknownCommand, "unknown host operation " + service + "." + operation,
                                    std::nullopt, {}}));
    return;
  }
  if (route->runs == Runs::onMainThread) {
    complete(route->answer(Call{args, emit_}));
    return;
  }
  // The task keeps `this` and the route pointer, so the dispatcher and the router must outlive it.
  workers_.post([this, route, args = std::move(args), complete = std::move(complete)]() mutable {
    // Shared, so that copying the posted task does not copy the text, and its non-mutable lambda
    // can still move the text out.
    auto answer = std::make_shared<std::string>(route->answer(Call{args, emit_}));
    postToMainThread_([complete = std::move(complete), answer] { complete(std::move(*answer)); });
  });
}

}  // namespace nubo::bridge
