/*
 * Keeps handlers under their service and operation names and turns what a handler returns or
 * throws into an answer document. `add` and `addText` each fill one handler of a Route and leave
 * the other empty, which is how `Route::answer` tells them apart.
 */
#include "bridge/router.h"

#include <exception>

#include "bridge/answer.h"

namespace nubo::bridge {

std::string Route::answer(const Call& call) const noexcept {
  try {
    return textHandler ? answerDocument(textHandler, call) : answerDocument(handler(call));
  } catch (const std::exception& error) {
    return answerDocument(Failure{FailureCode::failed, error.what(), std::nullopt, {}});
  }
}

void Router::add(std::string service, std::string operation, Handler handler, Runs runs) {
  insert(std::move(service), std::move(operation), Route{std::move(handler), {}, runs});
}

void Router::addText(std::string service, std::string operation, TextHandler handler, Runs runs) {
  insert(std::move(service), std::move(operation), Route{{}, std::move(handler), runs});
}

void Router::insert(std::string service, std::string operation, Route route) {
  auto [at, added] = routes_.try_emplace({std::move(service), std::move(operation)}, std::move(route));
  // The names come from the stored key, because the arguments were already moved into the key that
  // was tried.
  if (!added) throw DuplicateRoute(at->first.first + "." + at->first.second + " is registered twice");
}

const Route* Router::find(std::string_view service, std::string_view operation) const {
  auto it = routes_.find(std::pair{std::string(service), std::string(operation)});
  // Adding other routes does not move a map entry, so the pointer stays good while the entry
  // exists.
  return it == routes_.end() ? nullptr : &it->second;
}

}  // namespace nubo::bridge
