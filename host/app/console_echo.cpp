/*
 * Walks from each GTK toplevel down through its containers and turns on console output in the
 * settings of the web views it finds.
 */
#include "console_echo.h"

#include <webkit2/webkit2.h>

namespace nubo::app {

namespace {

void echoIn(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(widget)),
                                                                TRUE);
    return;
  }
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_foreach(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { echoIn(child); }, nullptr);
  }
}

}  // namespace

void echoConsoleToStdout() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) echoIn(GTK_WIDGET(item->data));
  // Only the list is ours to free; GTK owns the windows.
  g_list_free(windows);
}

}  // namespace nubo::app
