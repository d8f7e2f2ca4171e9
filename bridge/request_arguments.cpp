/*
 * Parses a request's argument text and lets only a JSON object through; both refusals carry
 * malformedRequest.
 */
#include "bridge/request_arguments.h"

#include "bridge/json_reader.h"

namespace nubo::bridge {

std::expected<Json, Failure> readRequestArguments(std::string_view text) {
  auto args = readJson(text);
  if (!args) {
    return fail(FailureCode::malformedRequest, "malformed request: the arguments are not JSON: " + args.error());
  }
  // Valid JSON such as [1] or null gets this far and is refused here.
  if (!args->is_object()) {
    return fail(FailureCode::malformedRequest, "malformed request: the arguments are not an object");
  }
  return std::move(*args);
}

}  // namespace nubo::bridge
