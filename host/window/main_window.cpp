#include "main_window.h"

#include <expected>
#include <optional>

#include "bridge/answer.h"
#include "bridge/request_arguments.h"
#include "host/desktop/page_script.h"
#include "host/window/app_origin.h"
#include "host/window/damage_compositing.h"
#include "host/window/navigation_policy.h"
#include "host/window/resource_scheme.h"
#include "identity/identity.h"

namespace nubo::window {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr const char* kMessageHandler = "nubo";

std::string newBridgeToken() {
  platform::GCharPtr uuid(g_uuid_string_random());
  return uuid.get();
}

std::string userFolder(const char* base) {
  platform::GCharPtr path(g_build_filename(base, identity::kName, nullptr));
  return path.get();
}

// The web view keeps its data (localStorage among it) in the per-user data folder, so the
// UI's preferences survive restarts.
WebKitWebContext* newContext(bool allowAutomation) {
  const auto data = userFolder(g_get_user_data_dir());
  const auto cache = userFolder(g_get_user_cache_dir());
  platform::GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  auto* context = webkit_web_context_new_with_website_data_manager(manager.get());
  webkit_web_context_set_automation_allowed(context, allowAutomation);
  return context;
}

void lendViewToAutomation(WebKitWebContext*, WebKitAutomationSession* session, WebKitWebView* view) {
  auto* info = webkit_application_info_new();
  webkit_application_info_set_name(info, identity::kProgram);
  webkit_application_info_set_version(info, identity::kVersionMajor, identity::kVersionMinor, identity::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, WebKitWebView* ours) { return ours; }), view);
}

constexpr const char* kRefused = "request refused: only the Nubo page may call the host";

// Every answer is the JSON text of its document, parsed by the page script.
void answer(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& document) {
  platform::GObjectPtr<JSCValue> value(jsc_value_new_string(context, document.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

void refuse(WebKitScriptMessageReply* reply, JSCContext* context, const bridge::Failure& failure) {
  answer(reply, context, bridge::answerDocument(failure));
}

std::optional<std::string> textProperty(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object)) return std::nullopt;
  platform::GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  platform::GCharPtr text(jsc_value_to_string(value.get()));
  return std::string(text.get());
}

// The page script sends {token, service, operation, args}, with the arguments as the JSON
// text JSON.stringify wrote: every string the page can hold crosses, lone surrogates
// included, without the web view's own conversion in between.
struct Request {
  std::string service;
  std::string operation;
  bridge::Json args;
};

std::expected<Request, bridge::Failure> readRequest(JSCValue* message) {
  auto service = textProperty(message, "service");
  auto operation = textProperty(message, "operation");
  auto argsText = textProperty(message, "args");
  if (!service || !operation || !argsText) {
    return bridge::fail(bridge::FailureCode::malformedRequest,
                        "malformed request: service, operation and args must be texts");
  }
  auto args = bridge::readRequestArguments(*argsText);
  if (!args) return std::unexpected(std::move(args.error()));
  return Request{std::move(*service), std::move(*operation), std::move(*args)};
}

}  // namespace

MainWindow::MainWindow(const resources::Table& resources, bridge::Dispatcher& dispatcher, WindowSettings settings)
    : dispatcher_(dispatcher), bridgeToken_(newBridgeToken()) {
  context_.reset(newContext(settings.allowAutomation));
  serveResources(context_.get(), resources);

  content_.reset(webkit_user_content_manager_new());
  const auto script = desktop::pageScript(bridgeToken_);
  auto* userScript = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_.get(), userScript);
  webkit_user_script_unref(userScript);
  g_signal_connect(content_.get(), "script-message-with-reply-received::nubo", G_CALLBACK(onMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), kMessageHandler, nullptr);

  // The alert sound starts without a user gesture when a timer runs out.
  auto* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       content_.get(), "website-policies", policies, "is-controlled-by-automation",
                                       settings.allowAutomation, nullptr));
  g_object_unref(policies);
  if (settings.allowAutomation) {
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(lendViewToAutomation), view_);
    // The page's diagnostic console goes to standard output, where a test can read what the UI
    // reported before the driver could reach the page.
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view_), TRUE);
  }
  confineToApp(view_);
  compositeOnlyWhatChanged(webkit_web_view_get_settings(view_));

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), identity::kName);
  gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
  gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window_), TRUE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, MainWindow* self) {
                     self->window_ = nullptr;
                     self->view_ = nullptr;
                     if (self->destroyed_) self->destroyed_();
                   }),
                   this);

  webkit_web_view_load_uri(view_, kStartUri);
  // Without focus on map GTK marks the window's user time 0, which window managers take for
  // "do not focus".
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), settings.takeFocus);
  gtk_widget_show_all(window_);
  if (settings.takeFocus) gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

MainWindow::~MainWindow() { destroy(); }

void MainWindow::onDestroyed(std::function<void()> callback) { destroyed_ = std::move(callback); }

void MainWindow::holdCloseRequests(bool hold) { holdCloseRequests_ = hold; }

void MainWindow::destroy() {
  if (window_) gtk_widget_destroy(window_);
}

void MainWindow::present() {
  if (window_) gtk_window_present(GTK_WINDOW(window_));
}

void MainWindow::requestClose() {
  if (window_) gtk_window_close(GTK_WINDOW(window_));
}

// The payload travels as JSON text inside a string literal and is parsed by the page script,
// as answers are: its members keep their order, and no member name acts as code.
void MainWindow::deliverEvent(const std::string& channel, const bridge::Json& payload) {
  if (!view_ || !pageIsOurs()) return;
  const auto payloadText = payload.dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
  const auto script = "window.__nuboHost&&window.__nuboHost.deliver(" +
                      bridge::Json(channel).dump(-1, ' ', false, bridge::Json::error_handler_t::replace) + "," +
                      bridge::Json(payloadText).dump() + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool MainWindow::pageIsOurs() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri && isAppUri(uri);
}

gboolean MainWindow::onDeleteEvent(GtkWidget*, GdkEvent*, MainWindow* self) {
  if (!self->holdCloseRequests_ || !self->pageIsOurs()) return FALSE;  // a plain close
  // The page decides: it destroys the window itself unless it holds the close back.
  self->deliverEvent("window:close-requested", bridge::Json::object());
  return TRUE;
}

gboolean MainWindow::onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               MainWindow* self) {
  JSCContext* context = jsc_value_get_context(message);
  const bool fromOurPage =
      self->view_ && self->pageIsOurs() && textProperty(message, "token") == std::optional(self->bridgeToken_);
  if (!fromOurPage) {
    refuse(reply, context, bridge::Failure{bridge::FailureCode::refused, kRefused, std::nullopt, {}});
    return TRUE;
  }
  auto request = readRequest(message);
  if (!request) {
    refuse(reply, context, request.error());
    return TRUE;
  }
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  self->dispatcher_.dispatch(request->service, request->operation, std::move(request->args),
                             [reply, context](std::string document) {
                               answer(reply, context, document);
                               webkit_script_message_reply_unref(reply);
                               g_object_unref(context);
                             });
  return TRUE;
}

}  // namespace nubo::window
