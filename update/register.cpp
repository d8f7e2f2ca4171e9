/*
 * Connects the page's calls to the Updater. Each call first meets the start-up check, then one of
 * three handlers, which reads its arguments, calls the Updater and turns the result into JSON or a
 * Failure. The resource ids link the steps: check answers a `rid`, download takes it and answers a
 * `fileRid`, and install needs both.
 */
#include "register.h"

#include "bridge/arguments.h"

namespace nubo::update {
namespace {

using bridge::Call;
using bridge::Failure;
using bridge::FailureCode;
using bridge::Json;
using bridge::Reply;

std::unexpected<Failure> failed(std::string text) { return bridge::fail(FailureCode::failed, std::move(text)); }

// The page tells the user what to do by these names.
std::string_view reasonName(InstallFailureReason reason) {
  switch (reason) {
    case InstallFailureReason::other:
      return "";
    case InstallFailureReason::notAuthorised:
      return "notAuthorised";
    case InstallFailureReason::packageRefused:
      return "packageRefused";
    case InstallFailureReason::noPackageService:
      return "noPackageService";
    case InstallFailureReason::folderNotWritable:
      return "folderNotWritable";
  }
  return "";
}

// An absent date or note is sent as JSON null, so the members are present in every answer.
Json describe(const Updater::Found& found) {
  const Manifest& manifest = found.update->manifest;
  return Json{
      {"rid", found.rid},
      {"currentVersion", found.update->currentVersion},
      {"version", manifest.version.text()},
      {"date", manifest.pubDate ? Json(formatRfc3339(*manifest.pubDate)) : Json()},
      {"body", manifest.notes ? Json(*manifest.notes) : Json()},
      {"rawJson", manifest.raw},
  };
}

// The UI asks without arguments: what to look for is fixed by this build.
Reply check(Updater& updater, const Call&) {
  auto found = updater.check();
  if (!found) return failed(found.error());
  // The outer value tells whether the check worked, the inner one whether there is an update;
  // without one the answer is null, not an error.
  return *found ? describe(**found) : Json();
}

Reply download(Updater& updater, const Call& call) {
  auto rid = bridge::requireInteger(call.args, "rid");
  if (!rid) return std::unexpected(rid.error());
  auto channel = bridge::requireString(call.args, "onEvent");
  if (!channel) return std::unexpected(channel.error());
  // The callback holds references to `call` and the local `channel`, so it must not run after this
  // function returns.
  auto fileRid = updater.download(*rid, [&](Json event) { call.emit(*channel, std::move(event)); });
  if (!fileRid) return failed(fileRid.error());
  return Json{{"fileRid", *fileRid}};
}

Reply install(Updater& updater, const Call& call) {
  auto rid = bridge::requireInteger(call.args, "rid");
  if (!rid) return std::unexpected(rid.error());
  auto fileRid = bridge::requireInteger(call.args, "fileRid");
  if (!fileRid) return std::unexpected(fileRid.error());
  if (auto installed = updater.install(*rid, *fileRid); !installed) {
    // Built by hand rather than through failed(), because it also carries the reason's name, which
    // is empty for `other`.
    return std::unexpected(Failure{FailureCode::failed, installed.error().text, std::nullopt,
                                   std::string(reasonName(installed.error().reason))});
  }
  return Json();
}

}  // namespace

void registerUpdater(bridge::Router& router, Updater& updater) {
  using Operation = Reply (*)(Updater&, const Call&);
  const std::pair<const char*, Operation> operations[] = {{"check", check}, {"download", download}, {"install", install}};
  for (const auto& [name, operation] : operations) {
    // `updater` is held by reference and must outlive the router's handlers; `operation` is copied
    // because the table is local to this function.
    router.add("updater", name, [&updater, operation](const Call& call) -> Reply {
      // Asked on each call and before the arguments are read, so a configuration error hides any
      // argument error.
      if (const auto& error = updater.startupError()) return failed(*error);
      return operation(updater, call);
    });
  }
}

}  // namespace nubo::update
