/*
 * Gives failure codes the names the page sees and puts context before a failure's text.
 */
#include "bridge/failure.h"

namespace nubo::bridge {

std::string_view failureCodeName(FailureCode code) {
  switch (code) {
    case FailureCode::malformedRequest:
      return "malformedRequest";
    case FailureCode::refused:
      return "refused";
    case FailureCode::unknownCommand:
      return "unknownCommand";
    case FailureCode::invalidArgument:
      return "invalidArgument";
    case FailureCode::sqlite:
      return "sqlite";
    case FailureCode::invalidValue:
      return "invalidValue";
    // Leaves the switch for the final return, which also covers a value outside the enumerators.
    case FailureCode::failed:
      break;
  }
  return "failed";
}

Failure Failure::within(std::string_view context) const {
  // Works on a copy, so the code, sqliteCode and reason carry over and the original keeps its
  // text.
  Failure told = *this;
  told.text.insert(0, context);
  return told;
}

}  // namespace nubo::bridge
