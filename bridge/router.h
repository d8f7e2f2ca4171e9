#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "bridge/service.h"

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

// A second handler for the same service and operation: a mistake in the program's wiring,
// which must stop it at start-up rather than let one handler silently replace the other.
class DuplicateRoute : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Maps "service" + "operation" to a handler. Filled once at start-up, before the window
// exists, and only read afterwards, so lookups need no lock.
class Router {
 public:
  // Both throw DuplicateRoute when the service already has the operation.
  void add(std::string service, std::string operation, Handler handler, Runs runs = Runs::onWorker);
  // For operations that write their answers as JSON text themselves.
  void addText(std::string service, std::string operation, TextHandler handler, Runs runs = Runs::onWorker);
  const Route* find(std::string_view service, std::string_view operation) const;

 private:
  void insert(std::string service, std::string operation, Route route);

  std::map<std::pair<std::string, std::string>, Route, std::less<>> routes_;
};

}  // namespace nubo::bridge
