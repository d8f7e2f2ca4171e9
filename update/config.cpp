#include "config.h"

#include <fmt/format.h>
#include <tuple>

#include "update/build_config.h"
#include "url.h"

namespace nubo::update {
namespace {

using json = nlohmann::ordered_json;

// The member under its camelCase or its kebab-case name.
const json* member(const json& object, std::string_view camel, std::string_view kebab) {
  for (std::string_view name : {camel, kebab}) {
    if (auto it = object.find(name); it != object.end()) return &*it;
  }
  return nullptr;
}

std::string invalid(std::string_view what) { return fmt::format("invalid updater configuration: {}", what); }

std::expected<std::vector<std::string>, std::string> readTexts(const json& value, std::string_view name) {
  std::vector<std::string> texts;
  if (!value.is_array()) return std::unexpected(invalid(fmt::format("`{}` must be a list of texts", name)));
  for (const json& item : value) {
    if (!item.is_string()) return std::unexpected(invalid(fmt::format("`{}` must be a list of texts", name)));
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

std::expected<InstallMode, std::string> readInstallMode(const json& value) {
  if (value == "basicUi") return InstallMode::basicUi;
  if (value == "quiet") return InstallMode::quiet;
  if (value == "passive") return InstallMode::passive;
  return std::unexpected(invalid("`installMode` must be \"basicUi\", \"quiet\" or \"passive\""));
}

std::expected<WindowsConfig, std::string> readWindows(const json& value) {
  if (!value.is_object()) return std::unexpected(invalid("`windows` must be an object"));
  WindowsConfig windows;
  if (const json* mode = member(value, "installMode", "install-mode")) {
    auto installMode = readInstallMode(*mode);
    if (!installMode) return std::unexpected(installMode.error());
    windows.installMode = *installMode;
  }
  if (const json* args = member(value, "installerArgs", "installer-args")) {
    auto texts = readTexts(*args, "installerArgs");
    if (!texts) return std::unexpected(texts.error());
    windows.installerArgs = std::move(*texts);
  }
  return windows;
}

}  // namespace

UpdaterConfig::UpdaterConfig()
    : productName(build::kProductName), currentVersion(build::kVersion), platform(buildPlatform()) {}

UpdaterConfig productConfig() {
  UpdaterConfig config;
  config.endpoints = {fmt::format("https://{}/releases/latest.json", build::kUpdateHost)};
  config.pubkey = build::kUpdatePubkey;
  return config;
}

std::expected<UpdaterConfig, std::string> readUpdaterConfig(const json& value) {
  if (!value.is_object()) return std::unexpected(invalid("expected an object"));
  UpdaterConfig config;
  if (const json* endpoints = member(value, "endpoints", "endpoints")) {
    auto texts = readTexts(*endpoints, "endpoints");
    if (!texts) return std::unexpected(texts.error());
    for (const std::string& endpoint : *texts) {
      if (auto url = normaliseUrl(endpoint); !url) return std::unexpected(invalid(url.error()));
    }
    config.endpoints = std::move(*texts);
  }
  if (const json* pubkey = member(value, "pubkey", "pubkey")) {
    if (!pubkey->is_string()) return std::unexpected(invalid("`pubkey` must be a text"));
    config.pubkey = pubkey->get<std::string>();
  }
  if (const json* windows = member(value, "windows", "windows")) {
    auto read = readWindows(*windows);
    if (!read) return std::unexpected(read.error());
    config.windows = std::move(*read);
  }
  const std::tuple<bool*, std::string_view, std::string_view> switches[] = {
      {&config.dangerousInsecureTransportProtocol, "dangerousInsecureTransportProtocol",
       "dangerous-insecure-transport-protocol"},
      {&config.dangerousAcceptInvalidCerts, "dangerousAcceptInvalidCerts", "dangerous-accept-invalid-certs"},
      {&config.dangerousAcceptInvalidHostnames, "dangerousAcceptInvalidHostnames", "dangerous-accept-invalid-hostnames"},
  };
  for (const auto& [field, camel, kebab] : switches) {
    if (const json* flag = member(value, camel, kebab)) {
      if (!flag->is_boolean()) return std::unexpected(invalid(fmt::format("`{}` must be true or false", camel)));
      *field = flag->get<bool>();
    }
  }
  return config;
}

std::optional<std::string> startupError(const UpdaterConfig& config) {
  if (config.dangerousInsecureTransportProtocol) return std::nullopt;
  for (const std::string& endpoint : config.endpoints) {
    if (auto scheme = urlScheme(endpoint); !scheme || *scheme != "https") return std::string(kInsecureEndpoint);
  }
  return std::nullopt;
}

}  // namespace nubo::update
