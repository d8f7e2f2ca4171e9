#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/failure.h"

// The contract between the host's services and the bridge. A service operation receives the
// request's named arguments and answers a JSON value or a failure: its code and the error text
// the UI will see, unchanged. Operations never throw across this boundary.
namespace nubo::bridge {

// Ordered, so that a row answers its columns in the order of the result columns.
using Json = nlohmann::ordered_json;
using Reply = std::expected<Json, Failure>;

// Sends an event to the UI's listeners for `channel`. Safe to call from any thread; events
// of one operation reach the UI in the order they were emitted and before its reply.
using EmitEvent = std::function<void(std::string_view channel, Json payload)>;

struct Call {
  const Json& args;
  const EmitEvent& emit;
};

using Handler = std::function<Reply(const Call&)>;

// An operation that writes its answer as JSON text itself, appending it to `out`, or fails
// (whatever it wrote is then dropped). Operations whose answers are large
// (rows) write them straight from their source, in place, rather than building a tree that
// would only be written out again.
using Written = std::expected<void, Failure>;
using TextHandler = std::function<Written(const Call&, std::string& out)>;

// Where an operation runs: workers for anything that may block, the main thread for
// operations that touch GTK or WebKit.
enum class Runs { onWorker, onMainThread };

}  // namespace nubo::bridge
