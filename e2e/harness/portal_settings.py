#!/usr/bin/python3
"""A stand-in for the desktop portal's Settings interface on the test's session bus.

It owns org.freedesktop.portal.Desktop and answers Read and ReadOne for the appearance
"color-scheme". Each line "<number>" on standard input changes the setting and emits
SettingChanged; each emission is reported on standard output as "emitted <epoch ms>".
"""
import sys
import time

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="ReadAll"><arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""
PATH = "/org/freedesktop/portal/desktop"
NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"

scheme = int(sys.argv[1]) if len(sys.argv) > 1 else 0
bus = None


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "ReadAll":
        invocation.return_value(GLib.Variant("(a{sa{sv}})", ({NAMESPACE: {KEY: GLib.Variant("u", scheme)}},)))
        return
    namespace, key = parameters.unpack()
    if (namespace, key) != (NAMESPACE, KEY):
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
        return
    value = GLib.Variant("u", scheme)
    # Read answers the value wrapped in one more variant than ReadOne does.
    invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value) if method == "Read" else value,)))
    say(f"answered {method} {scheme}")


def on_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 2)


def on_input(channel, condition):
    global scheme
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    scheme = int(line.strip())
    bus.emit_signal(None, PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                    GLib.Variant("(ssv)", (NAMESPACE, KEY, GLib.Variant("u", scheme))))
    bus.flush_sync(None)
    say(f"emitted {time.time() * 1000:.3f}")
    return True


def on_bus(connection, name):
    global bus
    bus = connection
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object(PATH, info, on_call, on_property, None)


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                 on_bus, lambda *_: say("owned"), lambda *_: (say("lost"), loop.quit()))
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
