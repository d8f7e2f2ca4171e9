#!/usr/bin/python3
"""Watches one pixel of the X screen and reports every change of its colour.

Arguments: x y. Prints "ready" once it reads the screen, then "<epoch ms> r g b" for the first
sample and for each sample whose colour differs from the one before; ends when standard input
closes. It reads the screen a few hundred times a second, so a frame that lasts one refresh
of the window is seen.
"""
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
root = Gdk.get_default_root_window()
last = None


def sample():
    global last
    pixbuf = Gdk.pixbuf_get_from_window(root, x, y, 1, 1)
    colour = tuple(pixbuf.get_pixels()[:3]) if pixbuf else None
    if colour != last:
        last = colour
        sys.stdout.write("%.3f %s\n" % (time.time() * 1000, " ".join(map(str, colour or (-1, -1, -1)))))
        sys.stdout.flush()
    return True


def on_input(channel, condition):
    if not sys.stdin.readline():
        loop.quit()
        return False
    return True


loop = GLib.MainLoop()
print("ready", flush=True)
GLib.timeout_add(2, sample)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
