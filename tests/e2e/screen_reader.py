#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does.

  screen_reader.py apps          prints the names of the applications shown
  screen_reader.py listen APP    prints, one line each, what a reader
                                 announces for APP: "window: NAME | DESCRIPTION"
                                 when a window activates, "focus: NAME | ROLE |
                                 DESCRIPTION" when an object takes the focus
"""
import sys

import pyatspi


def one_line(text):
    return " ".join((text or "").split())


def application_of(accessible):
    try:
        return accessible.getApplication().name
    except Exception:
        return None


def announce(kind, accessible):
    parts = [one_line(accessible.name)]
    if kind == "focus":
        parts.append(accessible.getRoleName())
    parts.append(one_line(accessible.description))
    print(f"{kind}: " + " | ".join(parts), flush=True)


def listen(application):
    def on_event(event):
        if application_of(event.source) != application:
            return
        if event.type.startswith("window:activate"):
            announce("window", event.source)
        elif event.type.startswith("object:state-changed:focused") and event.detail1:
            announce("focus", event.source)

    pyatspi.Registry.registerEventListener(on_event, "window:activate", "object:state-changed:focused")
    print("listening", flush=True)
    pyatspi.Registry.start()


def main():
    if sys.argv[1:] == ["apps"]:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None:
                print(application.name)
    elif len(sys.argv) == 3 and sys.argv[1] == "listen":
        listen(sys.argv[2])
    else:
        sys.exit(__doc__)


main()
