# Prints the accessibility tree of the running Pictavo as a screen reader sees it over AT-SPI:
# one line per object, "role|name", indented by depth; a table adds its number of columns.
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, depth, lines):
    line = "%s%s|%s" % ("  " * depth, node.get_role_name(), node.get_name())
    table = node.get_table_iface()  # None for what is not a table
    if table is not None:
        line += " columns=%d" % table.get_n_columns()
    lines.append(line)
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            walk(child, depth + 1, lines)


desktop = Atspi.get_desktop(0)
lines = []
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is not None and application.get_name() == "Pictavo":
        walk(application, 0, lines)
print("\n".join(lines))
sys.exit(0 if lines else 1)
