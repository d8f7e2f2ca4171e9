/*
 * Builds the indicator and its menu on the first update, then compares later updates with the
 * widgets and changes what differs. The arguments are checked in full before anything is touched,
 * so a refused call leaves the icon as it was. A chosen menu item leads through its map entry back
 * to `chosen_`, while the label waits until the indicator says it is connected. Updates run on the
 * main thread, as GTK requires.
 */
#include "status_icon.h"

#include <libayatana-appindicator/app-indicator.h>

#include "bridge/arguments.h"
#include "identity/identity.h"

namespace nubo::desktop {

namespace {

// The widest label the timers give, so the status area does not shift as the digits change.
constexpr const char* kLabelGuide = "000:00";

bridge::Failure invalid(const char* text) {
  return bridge::Failure{bridge::FailureCode::invalidArgument, text, std::nullopt};
}

}  // namespace

StatusIcon::StatusIcon(std::function<void(const std::string& id)> chosen, std::string iconFolder)
    : chosen_(std::move(chosen)), iconFolder_(std::move(iconFolder)) {}

// Destroying the menu takes its item widgets with it, so the pointers in `items_` need no release
// of their own.
StatusIcon::~StatusIcon() {
  if (indicator_) g_object_unref(indicator_);
  if (menu_) gtk_widget_destroy(menu_);
}

void StatusIcon::registerOn(bridge::Router& router) {
  router.add(
      "statusIcon", "update", [this](const bridge::Call& call) { return update(call.args); },
      bridge::Runs::onMainThread);
}

bridge::Reply StatusIcon::update(const bridge::Json& args) {
  auto label = bridge::requireString(args, "label");
  if (!label) return std::unexpected(std::move(label.error()));
  auto list = bridge::optionalList(args, "items");
  if (!list) return std::unexpected(std::move(list.error()));
  if (!*list) return std::unexpected(invalid("invalid arguments: `items` must be a list"));
  // The second loop reads these fields without checking again, so whatever it uses has to be
  // tested here.
  for (const auto& entry : **list) {
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() || !entry.contains("text") ||
        !entry["text"].is_string() || !entry.contains("enabled") || !entry["enabled"].is_boolean())
      return std::unexpected(invalid("invalid arguments: each of `items` must be {id, text, enabled}"));
  }

  if (!indicator_) {
    menu_ = gtk_menu_new();
    // A new menu has only a floating reference; sinking it gives this object one of its own, so
    // the pointer stays good whatever the indicator does with the menu.
    g_object_ref_sink(menu_);
    auto* indicator = app_indicator_new(identity::kProgram, identity::kProgram, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!iconFolder_.empty()) app_indicator_set_icon_theme_path(indicator, iconFolder_.c_str());
    app_indicator_set_title(indicator, identity::kName);
    app_indicator_set_menu(indicator, GTK_MENU(menu_));
    // Connected before the indicator is made active, so its first change of connection is not
    // missed.
    g_signal_connect(indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(onConnectionChanged), this);
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    // Being set from here on keeps later updates out of this block.
    indicator_ = indicator;
  }
  for (const auto& entry : **list) {
    const auto id = entry["id"].get<std::string>();
    const auto text = entry["text"].get<std::string>();
    auto found = items_.find(id);
    if (found == items_.end()) {
      // Items keep the order of the first update; ids arrive only from our own page.
      auto* widget = gtk_menu_item_new_with_label(text.c_str());
      found = items_.emplace(id, Item{this, id, widget}).first;
      // The handler keeps the address of the map's entry. std::map does not move its elements when
      // others are added, so the address holds as long as the entry does; a container that
      // relocates would leave it dangling.
      g_signal_connect(widget, "activate", G_CALLBACK(onActivate), &found->second);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
      gtk_widget_show(widget);
    } else if (g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(found->second.widget)), text.c_str()) != 0) {
      gtk_menu_item_set_label(GTK_MENU_ITEM(found->second.widget), text.c_str());
    }
    const bool enabled = entry["enabled"].get<bool>();
    if (gtk_widget_get_sensitive(found->second.widget) != enabled) gtk_widget_set_sensitive(found->second.widget, enabled);
  }
  label_ = std::string(*label);
  showLabel();
  return nullptr;
}

void StatusIcon::showLabel() {
  // `label_` holds the newest text even when it is not sent. If "0:41" and then "0:42" arrive
  // while unconnected, only "0:42" goes out once a connection comes.
  if (!connected_ || label_ == shownLabel_) return;
  shownLabel_ = label_;
  app_indicator_set_label(static_cast<AppIndicator*>(indicator_), shownLabel_.c_str(), kLabelGuide);
}

void StatusIcon::onConnectionChanged(void*, gboolean connected, StatusIcon* self) {
  // Stored first, because showLabel reads it to decide whether the waiting label can go out.
  self->connected_ = connected;
  self->showLabel();
}

// `item` is the map entry given when the signal was connected; its owner leads a static handler
// back to the object.
void StatusIcon::onActivate(GtkMenuItem*, Item* item) { item->owner->chosen_(item->id); }

}  // namespace nubo::desktop
