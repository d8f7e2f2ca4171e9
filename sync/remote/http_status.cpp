/*
 * Maps an HTTP status to an error kind and a readable text, so that 507 while doing "upload" reads
 * "upload: the server has no space left (507)".
 */
#include "http_status.h"

#include <fmt/format.h>

namespace nubo::sync::remote {

RemoteError statusError(long status, const std::string& doing) {
  auto error = [&](RemoteErrorKind kind, const char* why) {
    return RemoteError{kind, fmt::format("{}: {} ({})", doing, why, status)};
  };
  switch (status) {
    case 401:
      return error(RemoteErrorKind::Unauthorized, "the server refused the user name or password");
    case 403:
      return error(RemoteErrorKind::Forbidden, "the server does not allow this");
    case 404:
      return error(RemoteErrorKind::NotFound, "not found on the server");
    case 409:
      return error(RemoteErrorKind::Conflict, "the folder it belongs in is missing on the server");
    // 412 means a precondition failed; the text fits a request made on condition that the name is
    // still free.
    case 412:
      return error(RemoteErrorKind::AlreadyExists, "already on the server");
    case 423:
      return error(RemoteErrorKind::Locked, "locked on the server");
    case 507:
      return error(RemoteErrorKind::InsufficientStorage, "the server has no space left");
    // Other statuses, such as 302 or 500, share one kind; only the wording differs from 500
    // upward.
    default:
      return error(RemoteErrorKind::ServerFault, status >= 500 ? "the server failed" : "the server gave an unexpected answer");
  }
}

}  // namespace nubo::sync::remote
