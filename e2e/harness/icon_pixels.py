#!/usr/bin/python3
"""Compares what a GTK status area shows for an item's icon with the SVG drawn at that size.

Arguments: <icon theme path> <icon name> <svg file> <size>... (a size <n>@2 for a screen of
scale 2). For each size it looks the icon up as a status area does (the desktop's theme, with
the item's theme path added) and prints one line of JSON:
{"size", "file", "width", "height", "maxDifference"}, where maxDifference is
the largest difference of one colour or alpha channel between the two images (-1 when their
sizes differ).
"""
import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gtk  # noqa: E402

theme_path, name, svg = sys.argv[1:4]
theme = Gtk.IconTheme.get_default()
theme.append_search_path(theme_path)


def rgba(pixbuf):
    if not pixbuf.get_has_alpha():
        pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
    width, height, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
    data = pixbuf.get_pixels()
    return [data[row * stride + column] for row in range(height) for column in range(width * 4)]


for size in sys.argv[4:]:
    points, _, scale = size.partition("@")
    info = theme.lookup_icon_for_scale(name, int(points), int(scale or 1), 0)
    shown = info.load_icon()
    pixels = int(points) * int(scale or 1)
    drawn = GdkPixbuf.Pixbuf.new_from_file_at_size(svg, pixels, pixels)
    same_size = (shown.get_width(), shown.get_height()) == (drawn.get_width(), drawn.get_height())
    difference = max(abs(a - b) for a, b in zip(rgba(shown), rgba(drawn))) if same_size else -1
    print(json.dumps({"size": size, "file": info.get_filename(), "width": shown.get_width(),
                      "height": shown.get_height(), "maxDifference": difference}))
