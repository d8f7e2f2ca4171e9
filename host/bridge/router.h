#pragma once

#include <map>
#include <string>
#include <utility>

#include "service.h"

namespace nubo::bridge {

struct Route {
  Handler handler;
  Runs runs = Runs::onWorker;
};

// Maps "service" + "operation" to a handler. Filled once at start-up, before the window
// exists, and only read afterwards, so lookups need no lock.
class Router {
 public:
  void add(std::string service, std::string operation, Handler handler, Runs runs = Runs::onWorker);
  const Route* find(std::string_view service, std::string_view operation) const;

 private:
  std::map<std::pair<std::string, std::string>, Route, std::less<>> routes_;
};

}  // namespace nubo::bridge
