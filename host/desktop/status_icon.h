#pragma once

#include <functional>
#include <map>
#include <string>

#include <gtk/gtk.h>

#include "bridge/router.h"

namespace nubo::desktop {

// Service "statusIcon": "update" {label, items: [{id, text, enabled}]} shows Nubo's icon in the
// desktop's status area (a StatusNotifierItem; where no status area exists it is simply not
// seen), with the label beside it and the items as its menu. The icon appears with the first
// update; later updates change only what differs, and the page sends one only when something
// it shows changes. A chosen item is handed to `chosen` with its id.
class StatusIcon {
 public:
  explicit StatusIcon(std::function<void(const std::string& id)> chosen, std::string iconFolder);
  ~StatusIcon();
  StatusIcon(const StatusIcon&) = delete;
  StatusIcon& operator=(const StatusIcon&) = delete;

  void registerOn(bridge::Router& router);

 private:
  struct Item {
    StatusIcon* owner;
    std::string id;
    GtkWidget* widget;  // owned by the menu
  };

  bridge::Reply update(const bridge::Json& args);
  void showLabel();
  static void onActivate(GtkMenuItem*, Item* item);
  static void onConnectionChanged(void* indicator, gboolean connected, StatusIcon* self);

  std::function<void(const std::string&)> chosen_;
  std::string iconFolder_;
  void* indicator_ = nullptr;  // the AppIndicator, created with the first update
  GtkWidget* menu_ = nullptr;
  std::map<std::string, Item> items_;
  std::string label_;
  // Only a status area shows the label: without one it is kept and not sent, which would cost
  // a signal on the bus every second for nobody.
  bool connected_ = false;
  std::string shownLabel_;
};

}  // namespace nubo::desktop
