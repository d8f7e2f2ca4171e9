#include "bridge/answer.h"

#include "bridge/json_text.h"

namespace nubo::bridge {
namespace {

constexpr std::string_view kValuePrefix = R"({"ok":true,"value":)";
constexpr std::string_view kErrorPrefix = R"({"ok":false,"error":)";

}  // namespace

std::string answerDocument(const Failure& failure) {
  std::string document(kErrorPrefix);
  appendJsonString(document, failure.text);
  document += R"(,"code":")";
  document += failureCodeName(failure.code);
  document += '"';
  if (failure.sqliteCode) {
    document += R"(,"sqliteCode":)";
    appendJsonInteger(document, *failure.sqliteCode);
  }
  if (!failure.reason.empty()) {
    document += R"(,"reason":)";
    appendJsonString(document, failure.reason);
  }
  document += '}';
  return document;
}

std::string answerDocument(const Reply& reply) {
  if (!reply) return answerDocument(reply.error());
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
  std::string document = written ? buffer + '}' : answerDocument(written.error());
  if (buffer.capacity() > kKeptCapacity) std::string().swap(buffer);
  return document;
}

}  // namespace nubo::bridge
