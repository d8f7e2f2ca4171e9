#!/usr/bin/python3
"""Prints what the window of one process says, as assistive technology reads it.

Arguments: the process id, and optionally "--tree-items". Walks the accessibility tree (AT-SPI)
of the application with that process id and prints the name and the text of every element that
has either, one a line; with "--tree-items", one JSON line per tree item instead: its name, its
level, place and set size as announced, and whether it is expandable, expanded and selected.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

pid = int(sys.argv[1])
tree_items = "--tree-items" in sys.argv[2:]


def tree_item(node):
    attributes = node.get_attributes() or {}
    states = node.get_state_set()
    return {
        "name": node.get_name() or "",
        "level": attributes.get("level"),
        "posinset": attributes.get("posinset"),
        "setsize": attributes.get("setsize"),
        "expandable": states.contains(Atspi.StateType.EXPANDABLE),
        "expanded": states.contains(Atspi.StateType.EXPANDED),
        "selected": states.contains(Atspi.StateType.SELECTED),
    }


def walk(node, depth):
    if node is None or depth > 60:
        return
    if tree_items:
        if node.get_role() == Atspi.Role.TREE_ITEM:
            print(json.dumps(tree_item(node), ensure_ascii=False))
        for index in range(node.get_child_count()):
            walk(node.get_child_at_index(index), depth + 1)
        return
    name = node.get_name() or ""
    text = ""
    if "Text" in node.get_interfaces():
        text = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    for said in (name, text):
        if said:
            print(said.replace("\n", " ").strip())
    for index in range(node.get_child_count()):
        walk(node.get_child_at_index(index), depth + 1)


desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    try:
        if application is not None and application.get_process_id() == pid:
            walk(application, 0)
    except GLib.Error:
        # An application that went while being read: after an update the same process id
        # briefly holds the old program's tree, gone once the new program replaces it. The
        # caller reads again until the window says what it waits for.
        continue
sys.stdout.flush()
