#!/usr/bin/python3
"""A stand-in for logind on the test's own system bus (logind needs systemd, which does not run here).

It owns org.freedesktop.login1 on the bus at argv[1], answers Manager.GetSession with one
session, and serves that session's LockedHint. A line "lock" or "unlock" on standard input
emits the session's Lock or Unlock signal and changes LockedHint with PropertiesChanged, as
logind and a screen locker do together; each is reported as "emitted <epoch ms>".
"""
import sys
import time

from gi.repository import Gio, GLib

MANAGER = """
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
</node>
"""
SESSION_XML = """
<node>
  <interface name="org.freedesktop.login1.Session">
    <signal name="Lock"/>
    <signal name="Unlock"/>
    <property name="LockedHint" type="b" access="read"/>
  </interface>
</node>
"""
SESSION = "/org/freedesktop/login1/session/_31"
locked = False


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def on_manager(connection, sender, path, interface, method, parameters, invocation):
    say(f"asked {method} {parameters.unpack()[0]}")
    invocation.return_value(GLib.Variant("(o)", (SESSION,)))


def on_session_property(connection, sender, path, interface, name):
    return GLib.Variant("b", locked)


def on_input(channel, condition):
    global locked
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    locked = line.strip() == "lock"
    bus.emit_signal(None, SESSION, "org.freedesktop.login1.Session", "Lock" if locked else "Unlock", None)
    bus.emit_signal(None, SESSION, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                    GLib.Variant("(sa{sv}as)", ("org.freedesktop.login1.Session",
                                                {"LockedHint": GLib.Variant("b", locked)}, [])))
    bus.flush_sync(None)
    say(f"emitted {time.time() * 1000:.3f}")
    return True


bus = Gio.DBusConnection.new_for_address_sync(
    sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)
bus.register_object("/org/freedesktop/login1", Gio.DBusNodeInfo.new_for_xml(MANAGER).interfaces[0], on_manager,
                    None, None)
bus.register_object(SESSION, Gio.DBusNodeInfo.new_for_xml(SESSION_XML).interfaces[0], None, on_session_property,
                    None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, "org.freedesktop.login1", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: say("owned"), lambda *_: (say("lost"), loop.quit()))
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
