#!/usr/bin/python3
"""A stand-in for the PackageKit daemon on the test's own system bus, recording the calls.

It owns org.freedesktop.PackageKit and answers CreateTransaction with a new transaction that
takes SetHints and InstallFiles. Each call is written to standard output as one JSON line.
How InstallFiles ends is read from standard input, one word a line, the last one counting:
"refuse" ends the transaction as the daemon does when polkit refuses the user (ErrorCode
not-authorized, then Finished failed); "install" installs the file with dpkg, as the daemon's
apt backend does at its end, then finishes with success. Prints {"owned": true} once it owns
the name.
"""
import json
import subprocess
import sys

from gi.repository import Gio, GLib

INTERFACES = """
<node>
  <interface name="org.freedesktop.PackageKit">
    <method name="CreateTransaction"><arg type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.PackageKit.Transaction">
    <method name="SetHints"><arg type="as" direction="in"/></method>
    <method name="InstallFiles"><arg type="t" direction="in"/><arg type="as" direction="in"/></method>
    <signal name="ErrorCode"><arg type="u"/><arg type="s"/></signal>
    <signal name="Finished"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>
"""
TRANSACTION = "org.freedesktop.PackageKit.Transaction"
ERROR_NOT_AUTHORIZED = 48
EXIT_SUCCESS, EXIT_FAILED = 1, 2

node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)
mode = "refuse"
transactions = 0


def say(record):
    sys.stdout.write(json.dumps(record) + "\n")
    sys.stdout.flush()


def finish(connection, path, files):
    if mode == "install":
        installed = subprocess.run(["dpkg", "-i", *files], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        exit_code = EXIT_SUCCESS if installed else EXIT_FAILED
    else:
        connection.emit_signal(None, path, TRANSACTION, "ErrorCode",
                               GLib.Variant("(us)", (ERROR_NOT_AUTHORIZED, "Failed to obtain authentication.")))
        exit_code = EXIT_FAILED
    connection.emit_signal(None, path, TRANSACTION, "Finished", GLib.Variant("(uu)", (exit_code, 10)))
    return False


def on_transaction_call(connection, sender, path, interface, method, parameters, invocation):
    say({"call": method, "path": path, "args": parameters.unpack()})
    invocation.return_value(None)
    if method == "InstallFiles":
        GLib.idle_add(finish, connection, path, parameters.unpack()[1])


def on_daemon_call(connection, sender, path, interface, method, parameters, invocation):
    global transactions
    transactions += 1
    transaction = f"/{transactions}_stand_in"
    connection.register_object(transaction, node.interfaces[1], on_transaction_call, None, None)
    say({"call": method, "path": path, "args": []})
    invocation.return_value(GLib.Variant("(o)", (transaction,)))


def on_bus(connection, name):
    connection.register_object("/org/freedesktop/PackageKit", node.interfaces[0], on_daemon_call, None, None)


def on_input(channel, condition):
    global mode
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    mode = line.strip()
    say({"mode": mode})
    return True


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SYSTEM, "org.freedesktop.PackageKit", Gio.BusNameOwnerFlags.NONE,
                 on_bus, lambda *_: say({"owned": True}), lambda *_: (say({"lost": True}), loop.quit()))
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
