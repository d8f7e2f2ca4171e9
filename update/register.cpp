#include "register.h"

#include <fmt/format.h>

namespace nubo::update {
namespace {

using bridge::Call;
using bridge::Json;
using bridge::Reply;

std::unexpected<std::string> badArgument(std::string_view name, std::string_view expected) {
  return std::unexpected(fmt::format("invalid arguments: `{}` must be {}", name, expected));
}

const Json* argument(const Json& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(name);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

std::expected<std::int64_t, std::string> readHandle(const Json& args, std::string_view name) {
  const Json* value = argument(args, name);
  if (!value || !value->is_number_integer()) return badArgument(name, "a handle number");
  return value->get<std::int64_t>();
}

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
  if (!found) return std::unexpected(found.error());
  return *found ? describe(**found) : Json();
}

Reply download(Updater& updater, const Call& call) {
  auto rid = readHandle(call.args, "rid");
  if (!rid) return std::unexpected(rid.error());
  const Json* channel = argument(call.args, "onEvent");
  if (!channel || !channel->is_string()) return badArgument("onEvent", "a channel text");
  std::string name = channel->get<std::string>();
  auto fileRid = updater.download(*rid, [&](Json event) { call.emit(name, std::move(event)); });
  if (!fileRid) return std::unexpected(fileRid.error());
  return Json{{"fileRid", *fileRid}};
}

Reply install(Updater& updater, const Call& call) {
  auto rid = readHandle(call.args, "rid");
  if (!rid) return std::unexpected(rid.error());
  auto fileRid = readHandle(call.args, "fileRid");
  if (!fileRid) return std::unexpected(fileRid.error());
  if (auto installed = updater.install(*rid, *fileRid); !installed) return std::unexpected(installed.error());
  return Json();
}

}  // namespace

void registerUpdater(bridge::Router& router, Updater& updater) {
  using Operation = Reply (*)(Updater&, const Call&);
  const std::pair<const char*, Operation> operations[] = {{"check", check}, {"download", download}, {"install", install}};
  for (const auto& [name, operation] : operations) {
    router.add("updater", name, [&updater, operation](const Call& call) -> Reply {
      if (const auto& error = updater.startupError()) return std::unexpected(*error);
      return operation(updater, call);
    });
  }
}

}  // namespace nubo::update
