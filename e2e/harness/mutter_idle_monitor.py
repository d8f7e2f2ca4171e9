#!/usr/bin/python3
"""A stand-in for GNOME's idle monitor on the test's session bus (no GNOME Shell runs here).

It owns org.gnome.Mutter.IdleMonitor and keeps the watches clients add. Each line on standard
input, "idle" or "active", fires the idle watches or the user-active watches (which then go,
as the real monitor's do) and is reported as "fired <epoch ms>". A new idle watch is reported
as "watch <milliseconds>".
"""
import sys
import time

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.gnome.Mutter.IdleMonitor">
    <method name="GetIdletime"><arg type="t" direction="out"/></method>
    <method name="AddIdleWatch"><arg type="t" direction="in"/><arg type="u" direction="out"/></method>
    <method name="AddUserActiveWatch"><arg type="u" direction="out"/></method>
    <method name="RemoveWatch"><arg type="u" direction="in"/></method>
    <signal name="WatchFired"><arg type="u"/></signal>
  </interface>
</node>
"""
PATH = "/org/gnome/Mutter/IdleMonitor/Core"
idle_watches = {}
active_watches = {}
next_id = [1]
bus = None


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "GetIdletime":
        invocation.return_value(GLib.Variant("(t)", (0,)))
        return
    if method == "RemoveWatch":
        (watch,) = parameters.unpack()
        idle_watches.pop(watch, None)
        active_watches.pop(watch, None)
        invocation.return_value(None)
        return
    watch = next_id[0]
    next_id[0] += 1
    if method == "AddIdleWatch":
        (interval,) = parameters.unpack()
        idle_watches[watch] = sender
        say(f"watch {interval}")
    else:
        active_watches[watch] = sender
    invocation.return_value(GLib.Variant("(u)", (watch,)))


def on_input(channel, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    watches = idle_watches if line.strip() == "idle" else active_watches
    for watch, client in list(watches.items()):
        bus.emit_signal(client, PATH, "org.gnome.Mutter.IdleMonitor", "WatchFired", GLib.Variant("(u)", (watch,)))
    if watches is active_watches:
        active_watches.clear()
    bus.flush_sync(None)
    say(f"fired {time.time() * 1000:.3f}")
    return True


def on_bus(connection, name):
    global bus
    bus = connection
    connection.register_object(PATH, Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0], on_call, None, None)


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, "org.gnome.Mutter.IdleMonitor", Gio.BusNameOwnerFlags.NONE,
                 on_bus, lambda *_: say("owned"), lambda *_: (say("lost"), loop.quit()))
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
