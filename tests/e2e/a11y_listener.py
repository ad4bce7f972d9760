#!/usr/bin/python3
"""Listens on the accessibility bus (AT-SPI) as a screen reader does, for
text changes and caret moves, and writes one line for each event heard to
the file given: its type, whether its source is editable, its two details
and its text (as a Python literal), tab-separated. Writes "ready" first,
once the listener is registered."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

out = open(sys.argv[1], "w", buffering=1, encoding="utf-8")


def heard(event):
    try:
        editable = event.source.get_state_set().contains(Atspi.StateType.EDITABLE)
        kind = "editable" if editable else "read-only"
    except Exception:  # the source may be gone already
        kind = "unknown"
    text = event.any_data if isinstance(event.any_data, str) else ""
    out.write(f"{event.type}\t{kind}\t{event.detail1}\t{event.detail2}\t{text!r}\n")


listener = Atspi.EventListener.new(heard)
for event_type in ("object:text-changed", "object:text-caret-moved"):
    if not listener.register(event_type):
        sys.exit(f"could not listen for {event_type}")
out.write("ready\n")
Atspi.event_main()
