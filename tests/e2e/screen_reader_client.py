# SPDX-License-Identifier: MIT
"""A screen reader's view of the running program, through pyatspi (the
AT-SPI client Orca is built on): finds the application in the desktop's
tree, reads its windows, names and ticks, hears the events that key presses
and clicks (by xdotool) cause, and runs the buttons' actions.

screen_reader_client.py main NAME=TICK... CLICK_X,CLICK_Y
    the main window: entries NAME with tick 1 or 0; Down, Space on the
    first entry; a click at CLICK_X,CLICK_Y ticks the last entry; the About
    button's action opens the About window, its Close button's closes it;
    then the OK button's action (saves and ends).
screen_reader_client.py error TEXT
    an error box with TEXT is up: read it, press its OK by its action, then
    the main window's OK.
screen_reader_client.py tree NAME=TICK...
    the program, already running, is in the tree: its main window and its
    entries with their ticks.
screen_reader_client.py later NAME=TICK...
    the program joins while this listens: its window's activation and the
    focus on the list are heard; then as tree, the first entry's toggle by
    its action changes its tick, and the OK button's action (saves and ends).
screen_reader_client.py gone
    the program leaves the desktop's tree within E2E_TIMEOUT seconds.
screen_reader_client.py absent
    succeeds only if the program comes into the desktop's tree within
    E2E_TIMEOUT seconds (default 10).
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = float(os.environ.get("E2E_TIMEOUT", "10"))
events = []


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def pump(seconds=0.0):
    """Lets the events that came in reach the listener."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def until(what, predicate):
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        pump()
        value = predicate()
        if value:
            return value
        time.sleep(0.02)
    fail("timed out waiting for " + what)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Kel Ini Manager":
            return app
    return None


def window(app, name):
    app.clearCache()
    for w in app:
        if w is not None and w.name == name:
            return w
    return None


def children(node):
    node.clearCache()
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def has(node, state):
    node.clearCache()
    return node.getState().contains(state)


def the_list(main):
    lists = [c for c in children(main) if c.getRole() == pyatspi.ROLE_LIST]
    if len(lists) != 1:
        fail("%d lists in the main window" % len(lists))
    return lists[0]


def press(node):
    action = node.queryAction()
    if action.nActions < 1:
        fail("%r has no action" % node.name)
    if not action.doAction(0):
        fail("%r: its action was refused" % node.name)


def button(parent, name):
    for c in children(parent):
        if c.getRole() == pyatspi.ROLE_PUSH_BUTTON and c.name == name:
            return c
    fail("no push button %r among %r" % (name, [c.name for c in children(parent)]))


def heard(kind, name, detail1):
    for e in events:
        if e.type == kind and e.source is not None and e.source.name == name and \
                e.detail1 == detail1:
            return True
    return False


def listen():
    def on_event(event):
        events.append(event)
    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:checked", "object:state-changed:focused", "focus:",
        "window:create", "window:destroy", "window:activate")


def hear_the_program_come():
    """The window's activation and the focus on the list, told by a program
    that joined the bus after this client listened, as a screen reader needs
    to speak them."""
    app = until("the program in the desktop's tree", application)
    until("the main window's activation", lambda: heard("window:activate", "Kel Ini Manager", 0))
    until("the focus on the list",
          lambda: any(e.type == "object:state-changed:focused" and e.detail1 == 1 and
                      e.source is not None and e.source.getRole() == pyatspi.ROLE_LIST
                      for e in events))
    return app


def check_main(entries, click):
    app = hear_the_program_come()
    if app.getRole() != pyatspi.ROLE_APPLICATION:
        fail("the program's role is " + app.getRoleName())
    main = until("the main window", lambda: window(app, "Kel Ini Manager"))
    if main.getRole() != pyatspi.ROLE_DIALOG:
        fail("the main window's role is " + main.getRoleName())
    labels = [c.name for c in children(main) if c.getRole() == pyatspi.ROLE_LABEL]
    want = ["KEL Files...", str(len(entries)), "Check the ones you want mounted."]
    if labels != want:
        fail("labels %r, expected %r" % (labels, want))
    listbox = the_list(main)
    items = children(listbox)
    got = [(i.name, has(i, pyatspi.STATE_CHECKED)) for i in items]
    if got != entries:
        fail("entries %r, expected %r" % (got, entries))
    if any(i.getRole() != pyatspi.ROLE_CHECK_BOX for i in items):
        fail("an entry is no check box")
    first, last = items[0], items[-1]

    subprocess.run(["xdotool", "key", "Down"], check=True)
    until("the focus event on the first entry",
          lambda: heard("object:state-changed:focused", first.name, 1))
    if not has(first, pyatspi.STATE_FOCUSED) or not has(first, pyatspi.STATE_SELECTED):
        fail("the first entry is not focused and selected after Down")

    ticked = entries[0][1]
    subprocess.run(["xdotool", "key", "space"], check=True)
    until("the first entry's tick to change after Space",
          lambda: heard("object:state-changed:checked", first.name, 0 if ticked else 1))
    if has(first, pyatspi.STATE_CHECKED) == ticked:
        fail("Space did not change the first entry's state")

    x, y = click
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
    until("the last entry's tick after a click",
          lambda: heard("object:state-changed:checked", last.name, 0 if entries[-1][1] else 1))
    if has(last, pyatspi.STATE_CHECKED) == entries[-1][1]:
        fail("the click did not change the last entry's state")

    press(button(main, "About"))
    about = until("the About window", lambda: window(app, "Form2"))
    names = [c.name for c in children(about)]
    if names != ["Kel Ini Manager for ZRK3", "Made for ZRK3 players", "Close"]:
        fail("the About window reads %r" % names)
    if has(main, pyatspi.STATE_SENSITIVE):
        fail("the main window takes input while the About window is up")
    press(button(about, "Close"))
    until("the About window to go", lambda: window(app, "Form2") is None)
    until("the main window to take input again", lambda: has(main, pyatspi.STATE_SENSITIVE))
    press(button(main, "OK"))


def check_tree(entries):
    """The main window and its entries, read by a reader that came later."""
    app = until("the program in the desktop's tree", application)
    main = until("the main window", lambda: window(app, "Kel Ini Manager"))
    if main.getRole() != pyatspi.ROLE_DIALOG:
        fail("the main window's role is " + main.getRoleName())
    items = children(the_list(main))
    got = [(i.name, has(i, pyatspi.STATE_CHECKED)) for i in items]
    if got != entries:
        fail("entries %r, expected %r" % (got, entries))
    return main, items


def check_later(entries):
    hear_the_program_come()
    main, items = check_tree(entries)
    first, ticked = items[0], entries[0][1]
    press(first)
    until("the first entry's tick to change after its toggle",
          lambda: has(first, pyatspi.STATE_CHECKED) != ticked)
    press(button(main, "OK"))


def entries_of(pairs):
    entries = []
    for pair in pairs:
        name, tick = pair.rsplit("=", 1)
        entries.append((name, tick == "1"))
    return entries


def check_error(text):
    app = until("the program in the desktop's tree", application)

    def box():
        for w in children(app):
            if w.getRole() == pyatspi.ROLE_ALERT:
                return w
        return None
    alert = until("an alert", box)
    if alert.name != "Kel Ini Manager":
        fail("the alert is named %r" % alert.name)
    texts = [c.name for c in children(alert) if c.getRole() == pyatspi.ROLE_LABEL]
    if texts != [text]:
        fail("the alert reads %r, expected %r" % (texts, [text]))
    press(button(alert, "OK"))
    until("the alert to go", lambda: box() is None)
    main = until("the main window", lambda: window(app, "Kel Ini Manager"))
    until("the main window to take input again", lambda: has(main, pyatspi.STATE_SENSITIVE))
    press(button(main, "OK"))


def main():
    listen()
    pump(0.2)
    # Listening: the test may start the program now.
    print("listening", flush=True)
    if sys.argv[1] == "main":
        x, y = sys.argv[-1].split(",")
        check_main(entries_of(sys.argv[2:-1]), (int(x), int(y)))
    elif sys.argv[1] == "tree":
        check_tree(entries_of(sys.argv[2:]))
    elif sys.argv[1] == "later":
        check_later(entries_of(sys.argv[2:]))
    elif sys.argv[1] == "gone":
        until("the program to leave the desktop's tree", lambda: application() is None)
    elif sys.argv[1] == "absent":
        until("the program in the desktop's tree", application)
    else:
        check_error(sys.argv[2])
    print("ok")


if __name__ == "__main__":
    main()
