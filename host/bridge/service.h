#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The contract between the host's services and the bridge. A service operation receives the
// request's named arguments and answers a JSON value or the error text the UI will see,
// unchanged. Operations never throw across this boundary.
namespace nubo::bridge {

// Ordered, so that a row answers its columns in the order of the result columns.
using Json = nlohmann::ordered_json;
using Reply = std::expected<Json, std::string>;

// Sends an event to the UI's listeners for `channel`. Safe to call from any thread; events
// of one operation reach the UI in the order they were emitted and before its reply.
using EmitEvent = std::function<void(std::string_view channel, Json payload)>;

struct Call {
  const Json& args;
  const EmitEvent& emit;
};

using Handler = std::function<Reply(const Call&)>;

// A value already written as JSON text. An operation whose answers are large (rows) writes
// them straight from their source rather than building a tree that would only be written
// out again.
struct JsonText {
  std::string text;
};
using TextReply = std::expected<JsonText, std::string>;
using TextHandler = std::function<TextReply(const Call&)>;

// Where an operation runs: workers for anything that may block, the main thread for
// operations that touch GTK or WebKit.
enum class Runs { onWorker, onMainThread };

}  // namespace nubo::bridge
