#pragma once

#include <string>

namespace nubo::sync::remote {

// What went wrong with the server or folder, as a kind the sync pass can act on and a text for
// people. Every HTTP answer and transfer failure the WebDAV client meets maps to one of these.
enum class RemoteErrorKind {
  Unauthorized,         // 401: wrong user name or password
  Forbidden,            // 403
  NotFound,             // 404, or a missing file or folder
  Conflict,             // 409: a parent folder is missing
  Locked,               // 423
  InsufficientStorage,  // 507, or a full disk
  AlreadyExists,        // a file that is never replaced is already there
  Unreachable,          // no connection, a timeout, or the server went away mid-transfer
  Certificate,          // the server's certificate is not trusted for its name
  ServerFault,          // any other answer the protocol does not expect
  Local,                // this machine's file system refused
};

struct RemoteError {
  RemoteErrorKind kind;
  std::string text;  // for people
};

}  // namespace nubo::sync::remote
