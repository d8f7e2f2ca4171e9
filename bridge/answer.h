#pragma once

#include <string>

#include "bridge/service.h"

namespace nubo::bridge {

// The text the page script receives for one request: {"ok":true,"value":V} or
// {"ok":false,"error":E,"code":C}, with "sqliteCode":N beside a SQLite failure. Answers cross
// to the page as JSON text, parsed there, because the web view does not keep the member order
// of an object it is handed: rows must keep the order of their columns and a manifest its own.
// Ill-formed UTF-8 becomes U+FFFD.
std::string answerDocument(const Reply& reply);
std::string answerDocument(const Failure& failure);
// The document of an operation that writes its answer itself, written in place.
std::string answerDocument(const TextHandler& write, const Call& call);

}  // namespace nubo::bridge
