#pragma once

#include <map>
#include <string>
#include <utility>

#include "service.h"

namespace nubo::bridge {

// One of the two handlers is set: `textHandler` for operations that write their answers as
// JSON text themselves, `handler` for all others.
struct Route {
  Handler handler;
  TextHandler textHandler;
  Runs runs = Runs::onWorker;

  // Runs the operation and writes its answer document (see answer.h). A handler that throws
  // after all (a JSON type error, an allocation failure) still answers, with the error text.
  std::string answer(const Call& call) const noexcept;
};

// Maps "service" + "operation" to a handler. Filled once at start-up, before the window
// exists, and only read afterwards, so lookups need no lock.
class Router {
 public:
  void add(std::string service, std::string operation, Handler handler, Runs runs = Runs::onWorker);
  // For operations that write their answers as JSON text themselves.
  void addText(std::string service, std::string operation, TextHandler handler, Runs runs = Runs::onWorker);
  const Route* find(std::string_view service, std::string_view operation) const;

 private:
  std::map<std::pair<std::string, std::string>, Route, std::less<>> routes_;
};

}  // namespace nubo::bridge
