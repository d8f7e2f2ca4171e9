#include "sync_service.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fmt/format.h>

#include "bridge/arguments.h"
#include "sync/remote/folder_store.h"
#include "sync/remote/webdav_store.h"
#include "sync/run/account_access.h"
#include "sync/run/news_check.h"
#include "sync/run/sync_pass.h"
#include "sync/secrets/secret_store.h"
#include "sync/service/conflict_review.h"
#include "sync/service/iso_time.h"
#include "sync/sqlite_access.h"
#include "sync/sqlite_change_store.h"

namespace nubo::sync::service {

namespace fs = std::filesystem;
using bridge::Failure;
using bridge::FailureCode;
using bridge::Json;
using bridge::Reply;
using secrets::SecretKind;

struct SyncService::Session {
  SyncSettings settings;
  std::string password;
  std::string passphrase;
  std::unique_ptr<remote::RemoteStore> store;
  std::optional<crypto::UnlockedAccount> account;  // nullopt until the passphrase is proven
  NewsCheck news;
  std::string deviceId;  // this device's, once a pass has opened the change store
};

namespace {

// Added to the nice value of the thread that runs the passes.
constexpr int kPassNiceness = 10;

std::unexpected<Failure> refusal(const SyncFailure& failure) {
  return std::unexpected(Failure{FailureCode::failed, failure.text, std::nullopt, failure.reason});
}

std::unexpected<Failure> invalid(std::string text) { return bridge::fail(FailureCode::invalidArgument, std::move(text)); }

SyncFailure secretStoreFailure(const secrets::SecretError& error) { return {"secretStore", error.text}; }

std::expected<std::unique_ptr<remote::RemoteStore>, SyncFailure> openPlace(const SyncSettings& settings, const std::string& password,
                                                                          const SyncServiceOptions& options) {
  if (settings.kind == PlaceKind::Folder) return std::make_unique<remote::FolderStore>(settings.location);
  auto store = remote::WebDavStore::open({.url = settings.location,
                                          .user = settings.user,
                                          .password = password,
                                          .userAgent = options.userAgent,
                                          .trustedCaFile = options.trustedCaFile});
  if (!store) return std::unexpected(failureOf(store.error()));
  return std::unique_ptr<remote::RemoteStore>(std::move(*store));
}

// A folder must be there and take files before anything is set up in it.
std::optional<SyncFailure> checkFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return SyncFailure{"notFound", fmt::format("The folder {} does not exist.", folder.string())};
  if (::access(folder.c_str(), W_OK) != 0)
    return SyncFailure{"folderNotWritable", fmt::format("Files cannot be written in the folder {}.", folder.string())};
  return std::nullopt;
}

// Both secrets of a place; a folder has no password, and forgetting one that is not there is fine.
std::expected<void, secrets::SecretError> forgetSecrets(const SyncSettings& settings) {
  if (auto forgot = secrets::forgetSecret(SecretKind::Passphrase, settings.secretAccount()); !forgot) return forgot;
  if (settings.kind == PlaceKind::WebDav) return secrets::forgetSecret(SecretKind::WebDavPassword, settings.secretAccount());
  return {};
}

}  // namespace

SyncService::SyncService(SyncServiceOptions options) : options_(std::move(options)) {
  auto loaded = loadSettings(options_.settingsFile);
  if (!loaded) {
    failure_ = SyncFailure{"damagedFile", loaded.error()};
    state_ = State::Error;
  } else {
    settings_ = *loaded;
  }
}

SyncService::~SyncService() {
  {
    std::lock_guard lock(wakeMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  passDone_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SyncService::start() {
  bool connected = false;
  {
    std::lock_guard lock(stateMutex_);
    connected = settings_.has_value();
  }
  if (connected) requestPass();
  thread_ = std::thread([this] { backgroundLoop(); });
}

void SyncService::requestPass() {
  {
    std::lock_guard lock(wakeMutex_);
    passRequested_ = true;
  }
  wake_.notify_all();
}

// The newest write the capture triggers logged and no pass has taken yet; 0 when none.
std::int64_t SyncService::lastCapturedWrite() {
  // Asked twice a second while connected: the connection stays open between looks, and is
  // opened again after a look that failed.
  if (!captureWatch_) {
    auto connection = db::open(options_.databaseFile.string());
    if (!connection) return 0;
    captureWatch_ = std::move(*connection);
  }
  std::optional<std::int64_t> newest;
  if (auto statement = db::Statement::prepare(captureWatch_.get(), "SELECT coalesce(max(seq), 0) FROM sync_captured")) {
    if (auto row = statement->step(); row && *row) newest = statement->integer(0);
  }
  if (!newest) captureWatch_.reset();
  return newest.value_or(0);
}

void SyncService::answerRequests(std::uint64_t upTo, bridge::Reply answer) {
  {
    std::lock_guard lock(wakeMutex_);
    passesAnswered_ = upTo;
    lastAnswer_ = std::move(answer);
  }
  passDone_.notify_all();
}

void SyncService::backgroundLoop() {
  // Below the window's and the page's threads (a nice value only this thread takes): applying
  // another device's large batch takes a core for seconds, and on a busy machine keys typed
  // meanwhile would otherwise wait for it.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kPassNiceness);
  using Clock = std::chrono::steady_clock;
  auto nextPeriodic = Clock::now() + options_.period;
  auto nextLook = Clock::now() + options_.lookEvery;
  std::int64_t seenWrite = 0;
  auto seenSince = Clock::now();
  for (;;) {
    bool due = false;
    std::uint64_t asked = 0;
    {
      std::unique_lock lock(wakeMutex_);
      // A few looks per quiet period: a write goes out soon after the period ends, whenever in
      // the loop's round it came.
      wake_.wait_for(lock, options_.quietAfterWrite / 4, [this] { return stopping_ || passRequested_; });
      if (stopping_) return;
      due = passRequested_;
      passRequested_ = false;
      asked = passesAsked_;
    }
    bool connected = false;
    {
      std::lock_guard lock(stateMutex_);
      connected = settings_.has_value();
    }
    if (!connected) {
      seenWrite = 0;
      if (due) answerRequests(asked, refusal({"notConnected", "This device is not connected to sync."}));
      continue;
    }
    // A write is sent once the log has been quiet for quietAfterWrite: typing a title makes one pass.
    const auto write = lastCapturedWrite();
    if (write != seenWrite) {
      seenWrite = write;
      seenSince = Clock::now();
    } else if (write != 0 && Clock::now() - seenSince >= options_.quietAfterWrite) {
      due = true;
    }
    if (Clock::now() >= nextPeriodic) due = true;
    const bool look = !due && Clock::now() >= nextLook;
    if (!due && !look) continue;
    {
      std::lock_guard pass(passMutex_);
      if (look) {
        due = othersHaveNews();
        nextLook = Clock::now() + options_.lookEvery;
      }
      if (due) {
        // How this pass ended, before a later pass can start another.
        if (auto failure = runPass(); failure && failure->reason == "notConnected") answerRequests(asked, refusal(*failure));
        else answerRequests(asked, statusJson());
      }
    }
    if (!due) continue;
    seenWrite = 0;
    nextPeriodic = Clock::now() + options_.period;
    nextLook = Clock::now() + options_.lookEvery;
  }
}

std::optional<SyncFailure> SyncService::unlock() {
  std::optional<SyncSettings> settings;
  {
    std::lock_guard lock(stateMutex_);
    settings = settings_;
  }
  if (!settings) return SyncFailure{"notConnected", "This device is not connected to sync."};
  if (session_ && session_->account) return std::nullopt;
  if (!session_) {
    auto session = std::make_unique<Session>();
    session->settings = *settings;
    auto passphrase = secrets::loadSecret(SecretKind::Passphrase, settings->secretAccount());
    if (!passphrase) return secretStoreFailure(passphrase.error());
    if (!*passphrase) return SyncFailure{"secretStore", "The sync passphrase is not in the secret store."};
    session->passphrase = **passphrase;
    if (settings->kind == PlaceKind::WebDav) {
      auto password = secrets::loadSecret(SecretKind::WebDavPassword, settings->secretAccount());
      if (!password) return secretStoreFailure(password.error());
      if (!*password) return SyncFailure{"secretStore", "The server password is not in the secret store."};
      session->password = **password;
    }
    auto store = openPlace(*settings, session->password, options_);
    if (!store) return store.error();
    session->store = std::move(*store);
    session_ = std::move(session);
  }
  // Picking up an account set up before: never create one here, or a folder a file-sync client
  // has not brought over yet would split the devices into two accounts.
  auto account = connectAccount(*session_->store, session_->passphrase, WhenNoAccount::Refuse);
  if (!account) return failureOf(account.error());
  session_->account = std::move(*account);
  return std::nullopt;
}

// A look that fails says nothing: the next full pass meets the same trouble and reports it.
bool SyncService::othersHaveNews() {
  // A session not unlocked yet is the next pass's to unlock, with the errors that may bring.
  if (!session_ || !session_->account || session_->deviceId.empty()) return false;
  auto connection = db::open(options_.databaseFile.string());
  if (!connection) return false;
  auto applied = readAppliedUpTo(connection->get());
  if (!applied) return false;
  return session_->news.anyNews(*session_->store, session_->deviceId, *applied).value_or(false);
}

std::optional<SyncFailure> SyncService::runPass() {
  {
    std::lock_guard lock(stateMutex_);
    // Nothing to show for a device that is not connected: the status stays as it is.
    if (!settings_) return SyncFailure{"notConnected", "This device is not connected to sync."};
  }
  setState(State::Syncing, std::nullopt);
  if (auto failure = unlock()) {
    setState(State::Error, failure);
    return failure;
  }
  AppliedChanges applied;
  auto changes = SqliteChangeStore::open(options_.databaseFile.string(), [&applied](const AppliedChanges& batch) {
    applied.taskIds.insert(batch.taskIds.begin(), batch.taskIds.end());
    applied.runIds.insert(batch.runIds.begin(), batch.runIds.end());
  });
  if (!changes) {
    SyncFailure failure{"localDatabase", changes.error().text};
    setState(State::Error, failure);
    return failure;
  }
  session_->deviceId = (*changes)->deviceId();
  auto report = runSyncPass(*session_->store, **changes, *session_->account);
  changes->reset();
  if (!applied.empty()) {
    options_.emit("sync.changed", Json{{"taskIds", Json(applied.taskIds)}, {"runIds", Json(applied.runIds)}});
  }
  std::optional<SyncFailure> failure;
  if (!report) {
    failure = failureOf(report.error());
  } else if (!report->refused.empty()) {
    // The pass went through; the damaged file's device waits until it arrives whole.
    const RefusedFile& first = report->refused.front();
    failure = SyncFailure{"damagedFile", first.text};
  }
  if (report) {
    std::lock_guard lock(stateMutex_);
    if (settings_) {
      settings_->lastSyncedAt = isoUtcNow();
      (void)saveSettings(options_.settingsFile, *settings_);
    }
  }
  setState(failure ? State::Error : State::Idle, failure);
  return failure;
}

void SyncService::setState(State state, std::optional<SyncFailure> failure) {
  std::optional<std::int64_t> count;
  if (state != State::Syncing) {
    if (auto connection = db::open(options_.databaseFile.string())) {
      if (auto counted = countOpenConflicts(connection->get())) count = *counted;
    }
  }
  {
    std::lock_guard lock(stateMutex_);
    state_ = state;
    failure_ = std::move(failure);
    if (count) conflictCount_ = *count;
  }
  emitStatus();
}

Json SyncService::statusJson() {
  std::lock_guard lock(stateMutex_);
  const auto orNull = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(); };
  Json status{{"connected", settings_.has_value()},
              {"kind", settings_ ? Json(kindName(settings_->kind)) : Json()},
              {"location", settings_ ? Json(settings_->location) : Json()},
              {"user", settings_ && !settings_->user.empty() ? Json(settings_->user) : Json()},
              {"state", state_ == State::Syncing ? "syncing" : state_ == State::Error ? "error" : "idle"},
              {"lastSyncedAt", settings_ ? orNull(settings_->lastSyncedAt) : Json()},
              {"error", failure_ ? Json{{"reason", failure_->reason}, {"text", failure_->text}} : Json()},
              {"conflicts", conflictCount_}};
  return status;
}

void SyncService::emitStatus() { options_.emit("sync.status", statusJson()); }

Reply SyncService::status() { return statusJson(); }

Reply SyncService::connect(const Json& args) {
  auto kindText = bridge::requireString(args, "kind");
  if (!kindText) return std::unexpected(kindText.error());
  auto location = bridge::requireString(args, "location");
  if (!location) return std::unexpected(location.error());
  auto passphrase = bridge::requireString(args, "passphrase");
  if (!passphrase) return std::unexpected(passphrase.error());
  auto user = bridge::optionalString(args, "user");
  if (!user) return std::unexpected(user.error());
  auto password = bridge::optionalString(args, "password");
  if (!password) return std::unexpected(password.error());
  auto create = bridge::optionalBool(args, "create");
  if (!create) return std::unexpected(create.error());

  const auto kind = kindFromName(*kindText);
  if (!kind) return invalid("The sync place must be \"webdav\" or \"folder\".");
  if (passphrase->empty()) return invalid("The passphrase must not be empty.");
  SyncSettings settings;
  settings.kind = *kind;
  settings.location = std::string(*location);
  if (*kind == PlaceKind::Folder) {
    if (!fs::path(settings.location).is_absolute()) return invalid("The sync folder must be an absolute path.");
    if (auto problem = checkFolder(settings.location)) return refusal(*problem);
  } else {
    if (!settings.location.starts_with("https://")) return invalid("The server address must start with https://.");
    settings.user = std::string(user->value_or(""));
  }
  const std::string serverPassword(password->value_or(""));

  std::lock_guard pass(passMutex_);
  auto store = openPlace(settings, serverPassword, options_);
  if (!store) return refusal(store.error());
  // Proven before anything is kept: a wrong passphrase or password leaves no trace here. A new
  // account is made only when asked for: an empty place is more often a mistyped address or the
  // wrong folder than the start of a new sync, and starting one there would split the devices.
  const auto whenNone = create->value_or(false) ? WhenNoAccount::Create : WhenNoAccount::Refuse;
  auto account = connectAccount(**store, *passphrase, whenNone, options_.forNewAccount);
  if (!account) return refusal(failureOf(account.error()));

  std::optional<SyncSettings> previous;
  {
    std::lock_guard lock(stateMutex_);
    previous = settings_;
  }
  // Secrets under the name the current place uses are replaced, not added: taking them away
  // again when this connect fails would break the connection that is working now.
  const std::string secretAccount = settings.secretAccount();
  const bool sameSecrets = previous && previous->secretAccount() == secretAccount;
  const auto undoSecrets = [&] {
    if (!sameSecrets) (void)forgetSecrets(settings);
  };
  auto savedPassphrase = secrets::saveSecret(SecretKind::Passphrase, secretAccount, std::string(*passphrase));
  if (!savedPassphrase) return refusal(secretStoreFailure(savedPassphrase.error()));
  if (*kind == PlaceKind::WebDav) {
    if (auto saved = secrets::saveSecret(SecretKind::WebDavPassword, secretAccount, serverPassword); !saved) {
      undoSecrets();
      return refusal(secretStoreFailure(saved.error()));
    }
  }
  if (auto saved = saveSettings(options_.settingsFile, settings); !saved) {
    undoSecrets();
    return refusal({"folderNotWritable", saved.error()});
  }
  // Only now is the old place let go: its secrets would otherwise stay in the keyring for good.
  if (previous && !sameSecrets) (void)forgetSecrets(*previous);
  session_ = std::make_unique<Session>(Session{settings, serverPassword, std::string(*passphrase), std::move(*store), std::move(*account), {}, {}});
  {
    std::lock_guard lock(stateMutex_);
    settings_ = settings;
  }
  setState(State::Idle, std::nullopt);
  requestPass();
  return statusJson();
}

Reply SyncService::syncNow() {
  // A pass that begins after this request, on the service's thread.
  std::unique_lock lock(wakeMutex_);
  const std::uint64_t ticket = ++passesAsked_;
  passRequested_ = true;
  wake_.notify_all();
  passDone_.wait(lock, [&] { return stopping_ || passesAnswered_ >= ticket; });
  if (passesAnswered_ < ticket) return refusal({"notConnected", "Sync is stopping."});
  return lastAnswer_;
}

Reply SyncService::disconnect() {
  std::lock_guard pass(passMutex_);
  std::optional<SyncSettings> settings;
  {
    std::lock_guard lock(stateMutex_);
    settings = settings_;
  }
  if (settings) {
    if (auto forgot = forgetSecrets(*settings); !forgot) return refusal(secretStoreFailure(forgot.error()));
  }
  if (auto forgot = forgetSettings(options_.settingsFile); !forgot) return refusal({"folderNotWritable", forgot.error()});
  session_.reset();
  {
    std::lock_guard lock(stateMutex_);
    settings_.reset();
  }
  setState(State::Idle, std::nullopt);
  return statusJson();
}

Reply SyncService::conflicts() {
  auto connection = db::open(options_.databaseFile.string());
  if (!connection) return refusal({"localDatabase", connection.error().text});
  auto found = openConflicts(connection->get());
  if (!found) return refusal({"localDatabase", found.error().text});
  Json list = Json::array();
  const auto orNull = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(); };
  for (const Conflict& conflict : *found) {
    list.push_back(Json{{"id", conflict.id},
                        {"taskId", orNull(conflict.taskId)},
                        {"runId", orNull(conflict.runId)},
                        {"title", conflict.title},
                        {"field", conflict.field},
                        {"lostValue", orNull(conflict.lostValue)},
                        {"keptValue", orNull(conflict.keptValue)},
                        {"at", conflict.at}});
  }
  return list;
}

Reply SyncService::restoreConflict(const Json& args) {
  auto id = bridge::requireString(args, "id");
  if (!id) return std::unexpected(id.error());
  {
    auto connection = db::open(options_.databaseFile.string());
    if (!connection) return refusal({"localDatabase", connection.error().text});
    if (auto restored = service::restoreConflict(connection->get(), std::string(*id)); !restored) {
      if (restored.error().unknownId) return invalid(restored.error().text);
      return refusal({"localDatabase", restored.error().text});
    }
  }
  {
    std::lock_guard lock(stateMutex_);
    if (auto connection = db::open(options_.databaseFile.string()))
      if (auto counted = countOpenConflicts(connection->get())) conflictCount_ = *counted;
  }
  emitStatus();
  return conflicts();
}

}  // namespace nubo::sync::service
