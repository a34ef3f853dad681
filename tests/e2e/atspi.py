#!/usr/bin/python3
"""What a screen reader sees of Vintaro and what it can do there, through AT-SPI (pyatspi), on
the accessibility bus of the session bus in DBUS_SESSION_BUS_ADDRESS.

Usage: atspi.py COMMAND
  objects       every object of the program's windows (the window, a tooltip shown; Qt lists
                no pop-up menu), the log's cells left out, one a line: ROLE, NAME,
                DESCRIPTION, ACTIONS and STATES (both comma-separated), separated by tabs
  rows          the log's rows, one a line, their cells separated by tabs
  press NAME    does the action "Press" of the one push button named NAME
  select ROW    selects row ROW (from 0) of the log, as a screen reader's user would
  focus         prints "ready" once it listens, then ROLE and NAME, separated by a tab, of each
                object that gets the keyboard focus, as it gets it, until stopped. A program
                started after "ready" tells it every focus; one started before may not yet
Exits 1 while the program is not on the bus, or changes under the look; 2 for what is not there.
"""
import sys

import pyatspi
from gi.repository import GLib


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Vintaro":
            return app
    sys.exit(1)


def objects(node):
    for child in node:
        if child is None:
            continue
        yield child
        if child.getRoleName() != "table":
            yield from objects(child)


def actions(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def one(role, name=None):
    found = [o for o in objects(program())
             if o.getRoleName() == role and (name is None or o.name == name)]
    if len(found) != 1:
        print(f"{len(found)} objects of role {role} named {name}", file=sys.stderr)
        sys.exit(2)
    return found[0]


def main(command=None, *args):
    if command == "objects":
        for o in objects(program()):
            states = [pyatspi.stateToString(s) for s in o.getState().getStates()]
            print("\t".join([o.getRoleName(), o.name, o.description,
                             ",".join(actions(o)), ",".join(states)]))
    elif command == "rows":
        table = one("table").queryTable()
        for row in range(table.nRows):
            print("\t".join(table.getAccessibleAt(row, column).name
                            for column in range(table.nColumns)))
    elif command == "press":
        button = one("push button", args[0])
        if "Press" not in actions(button):
            print(f"{args[0]} has no action Press: {actions(button)}", file=sys.stderr)
            sys.exit(2)
        button.queryAction().doAction(actions(button).index("Press"))
    elif command == "focus":
        def focused(event):
            if event.detail1:
                print(f"{event.source.getRoleName()}\t{event.source.name}", flush=True)
        pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
        print("ready", flush=True)
        pyatspi.Registry.start()
    elif command == "select":
        if not one("table").queryTable().addRowSelection(int(args[0])):
            sys.exit(2)
    else:
        sys.exit(__doc__)


try:
    main(*sys.argv[1:])
except GLib.Error as error:
    print(error, file=sys.stderr)
    sys.exit(1)
