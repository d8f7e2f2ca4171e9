#include "host/bridge/answer.h"

#include "host/bridge/json_text.h"

namespace nubo::bridge {
namespace {

constexpr std::string_view kValuePrefix = R"({"ok":true,"value":)";
constexpr std::string_view kErrorPrefix = R"({"ok":false,"error":)";

std::string errorDocument(const std::string& error) {
  std::string document(kErrorPrefix);
  appendJsonString(document, error);
  document += '}';
  return document;
}

}  // namespace

std::string answerDocument(const Reply& reply) {
  if (!reply) return errorDocument(reply.error());
  std::string document(kValuePrefix);
  document += reply->dump(-1, ' ', false, Json::error_handler_t::replace);
  document += '}';
  return document;
}

std::string answerDocument(const TextHandler& write, const Call& call) {
  // Written into a buffer each worker keeps, so that its memory is reused from one answer to
  // the next instead of growing anew each time, then copied out once at its final size. A
  // buffer grown past the usual sizes is let go again.
  constexpr std::size_t kKeptCapacity = 1 << 20;
  thread_local std::string buffer;
  buffer.assign(kValuePrefix);
  auto written = write(call, buffer);
  std::string document = written ? buffer + '}' : errorDocument(written.error());
  if (buffer.capacity() > kKeptCapacity) std::string().swap(buffer);
  return document;
}

}  // namespace nubo::bridge
