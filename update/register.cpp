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

std::expected<CheckOptions, std::string> readCheckOptions(const Json& args) {
  if (!args.is_null() && !args.is_object()) return std::unexpected("invalid arguments: expected an object");
  CheckOptions options;
  if (const Json* headers = argument(args, "headers")) {
    if (!headers->is_object()) return badArgument("headers", "an object of texts");
    for (const auto& [name, value] : headers->items()) {
      if (!value.is_string()) return badArgument("headers", "an object of texts");
      options.request.headers.emplace_back(name, value.get<std::string>());
    }
  }
  if (const Json* timeout = argument(args, "timeout")) {
    if (!timeout->is_number_unsigned()) return badArgument("timeout", "a whole number of milliseconds");
    options.request.timeoutMs = timeout->get<long>();
  }
  if (const Json* proxy = argument(args, "proxy")) {
    if (!proxy->is_string()) return badArgument("proxy", "a URL text");
    options.request.proxy = proxy->get<std::string>();
  }
  if (const Json* target = argument(args, "target")) {
    if (!target->is_string()) return badArgument("target", "a text");
    options.target = target->get<std::string>();
  }
  if (const Json* allow = argument(args, "allowDowngrades")) {
    if (!allow->is_boolean()) return badArgument("allowDowngrades", "true or false");
    options.allowDowngrades = allow->get<bool>();
  }
  return options;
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

Reply check(Updater& updater, const Call& call) {
  auto options = readCheckOptions(call.args);
  if (!options) return std::unexpected(options.error());
  auto found = updater.check(*options);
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
