/*
 * Keeps the table from service and operation names to handlers, and turns a handler's outcome,
 * thrown errors included, into one answer document. Registration fills one of a route's two
 * handler slots, and answering uses whichever is set.
 */
#include "router.h"

#include <exception>

#include "host/bridge/answer.h"

namespace nubo::bridge {

std::string Route::answer(const Call& call) const noexcept {
  try {
    return textHandler ? answerDocument(textHandler, call) : answerDocument(handler(call));
  } catch (const std::exception& error) {
    return answerDocument(Reply(std::unexpected(std::string(error.what()))));
  }
}

// Registering the same pair of names again replaces the earlier route, whichever of the two
// methods added it.
void Router::add(std::string service, std::string operation, Handler handler, Runs runs) {
  routes_.insert_or_assign({std::move(service), std::move(operation)}, Route{std::move(handler), {}, runs});
}

void Router::addText(std::string service, std::string operation, TextHandler handler, Runs runs) {
  routes_.insert_or_assign({std::move(service), std::move(operation)}, Route{{}, std::move(handler), runs});
}

const Route* Router::find(std::string_view service, std::string_view operation) const {
  auto it = routes_.find(std::pair{std::string(service), std::string(operation)});
  // Map nodes do not move, so the pointer survives later additions under other names.
  return it == routes_.end() ? nullptr : &it->second;
}

}  // namespace nubo::bridge
