#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "bridge/dispatcher.h"
#include "host/desktop/color_scheme.h"
#include "host/platform/gobject_ptr.h"
#include "host/resources/table.h"

namespace nubo::window {

struct WindowSettings {
  // Only the build that the end-to-end tests drive lets WebDriver take the window over.
  bool allowAutomation = false;
  // A start at login shows the window without taking the focus from what the user is doing.
  bool takeFocus = true;
};

// The one window of the program: a GTK window holding the web view that shows the UI from
// the embedded resources and carries its requests to the dispatcher.
class MainWindow {
 public:
  MainWindow(const resources::Table& resources, bridge::Dispatcher& dispatcher, WindowSettings settings);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Called when the window is gone, by a close nobody held back or by destroy().
  void onDestroyed(std::function<void()> callback);
  // While set, a close request is not carried out but handed to the page.
  void holdCloseRequests(bool hold);
  void destroy();
  // Raises the window and gives it the focus, as the user asked for it.
  void present();
  // Closes the window as its close button does, so a held close reaches the page first.
  void requestClose();
  void deliverEvent(const std::string& channel, const bridge::Json& payload);
  // The window dialogs stand over; null once it is gone.
  GtkWindow* gtkWindow() const { return window_ ? GTK_WINDOW(window_) : nullptr; }

 private:
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, MainWindow* self);
  static gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            MainWindow* self);
  bool pageIsOurs() const;

  bridge::Dispatcher& dispatcher_;
  const std::string bridgeToken_;
  // Asks the desktop before the page loads, so a dark desktop gives a dark first frame.
  desktop::ColorSchemeFollower colorScheme_;
  GtkWidget* window_ = nullptr;  // owned by GTK until destroyed
  WebKitWebView* view_ = nullptr;  // owned by the window
  platform::GObjectPtr<WebKitWebContext> context_;
  platform::GObjectPtr<WebKitUserContentManager> content_;
  std::function<void()> destroyed_;
  bool holdCloseRequests_ = false;
};

}  // namespace nubo::window
