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
  std::string document(kValuePrefix);
  if (auto written = write(call, document); !written) return errorDocument(written.error());
  document += '}';
  return document;
}

}  // namespace nubo::bridge
