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

std::string valueDocument(std::string_view valueText) {
  std::string document;
  document.reserve(kValuePrefix.size() + valueText.size() + 1);
  document += kValuePrefix;
  document += valueText;
  document += '}';
  return document;
}

}  // namespace

std::string answerDocument(const Reply& reply) {
  if (!reply) return errorDocument(reply.error());
  return valueDocument(reply->dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string answerDocument(const TextReply& reply) {
  if (!reply) return errorDocument(reply.error());
  return valueDocument(reply->text);
}

}  // namespace nubo::bridge
