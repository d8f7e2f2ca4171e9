#!/usr/bin/python3
"""A stand-in for the desktop's status area on the test's session bus.

It owns org.kde.StatusNotifierWatcher, takes the items that register with it and, for each
line on standard input, answers one line of JSON on standard output:
  items            -> {"items": ["<bus name><object path>", ...]}
  show <item>      -> {"label", "title", "iconName", "iconThemePath", "status", "menu": [{"id", "label", "enabled"}]}
  click <item> <n> -> {"clicked": <id>} after sending the menu's n-th item a "clicked" event
Registrations are reported as {"registered": "<bus name><object path>"}.
"""
import json
import sys

from gi.repository import Gio, GLib

WATCHER = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""
PATH = "/StatusNotifierWatcher"
items = []
bus = None


def say(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = parameters.unpack()
        # An item names either its object path (on the caller's own connection) or a bus name.
        item = sender + service if service.startswith("/") else service + "/StatusNotifierItem"
        if item not in items:
            items.append(item)
        connection.emit_signal(None, PATH, "org.kde.StatusNotifierWatcher", "StatusNotifierItemRegistered",
                               GLib.Variant("(s)", (item,)))
        say({"registered": item})
    invocation.return_value(None)


def on_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def split(item):
    at = item.index("/")
    return item[:at], item[at:]


def item_property(item, name):
    service, path = split(item)
    reply = bus.call_sync(service, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)), None,
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def menu_entries(item):
    service, _ = split(item)
    menu_path = item_property(item, "Menu")
    reply = bus.call_sync(service, menu_path, "com.canonical.dbusmenu", "GetLayout",
                          GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    _, (_, _, children) = reply.unpack()
    entries = []
    for child in children:
        child_id, properties, _ = child
        if properties.get("type") == "separator" or properties.get("visible") is False:
            continue
        entries.append({"id": child_id, "label": properties.get("label", ""),
                        "enabled": properties.get("enabled", True)})
    return service, menu_path, entries


def on_input(channel, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    try:
        if words[0] == "items":
            say({"items": items})
        elif words[0] == "show":
            item = words[1]
            _, _, entries = menu_entries(item)
            say({
                "label": item_property(item, "XAyatanaLabel"),
                "title": item_property(item, "Title"),
                "iconName": item_property(item, "IconName"),
                "iconThemePath": item_property(item, "IconThemePath"),
                "status": item_property(item, "Status"),
                "menu": entries,
            })
        elif words[0] == "click":
            service, menu_path, entries = menu_entries(words[1])
            chosen = entries[int(words[2])]["id"]
            bus.call_sync(service, menu_path, "com.canonical.dbusmenu", "Event",
                          GLib.Variant("(isvu)", (chosen, "clicked", GLib.Variant("i", 0), 0)), None,
                          Gio.DBusCallFlags.NONE, 5000, None)
            say({"clicked": chosen})
    except GLib.Error as error:
        say({"error": error.message})
    return True


def on_bus(connection, name):
    global bus
    bus = connection
    info = Gio.DBusNodeInfo.new_for_xml(WATCHER).interfaces[0]
    connection.register_object(PATH, info, on_call, on_property, None)


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                 on_bus, lambda *_: say({"owned": True}), lambda *_: (say({"lost": True}), loop.quit()))
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
