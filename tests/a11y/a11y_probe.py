"""Reads and drives the running app over AT-SPI: every control on the home screen has a name in
words, the drawer lists its entries, and the logout dialog is confirmed with Return."""
import re
import sys
import time

import pyatspi

WORD = re.compile(r"[^\W\d_]", re.UNICODE)
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_ENTRY, pyatspi.ROLE_SPIN_BUTTON,
}
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def wait_for(what, predicate, seconds=30.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = predicate()
        except Exception:  # the tree changes under us while screens come and go
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit(f"FAIL: timed out waiting for {what}")


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        yield from walk(child, depth + 1)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def the_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name and app.name.lower() in ("wavelorn", "app.wavelorn.wavelorn"):
            return app
    return None


def find(app, role, name):
    for node in walk(app):
        if node.getRole() == role and node.name == name and showing(node):
            return node
    return None


def find_any(app, roles, name):
    for node in walk(app):
        if node.getRole() in roles and node.name == name and showing(node):
            return node
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click", "activate", "Toggle"):
            action.doAction(i)
            return
    action.doAction(0)


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


RETURN, ESCAPE = 0xFF0D, 0xFF1B
ENTRY_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_LIST_ITEM}


def main():
    app = wait_for("the app on the accessibility bus", the_app)
    wait_for("the home screen's Menu button", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Menu"))
    # Let the first catalogue page arrive: its rows are controls too.
    wait_for("station rows", lambda: any(n.getRole() in ENTRY_ROLES and n.name.startswith("Play ")
                                         for n in walk(app) if showing(n)), 30)

    unnamed = []
    for node in walk(app):
        if node.getRole() in CONTROLS and showing(node):
            if not WORD.search(node.name or ""):
                unnamed.append(f"{node.getRoleName()} {node.name!r}")
    if unnamed:
        fail("controls without a name in words: " + ", ".join(sorted(set(unnamed))))

    # The drawer and its entries.
    press(find(app, pyatspi.ROLE_PUSH_BUTTON, "Menu"))
    for entry in ("Radio", "Settings", "About", "Login"):
        wait_for(f"the drawer entry {entry}", lambda e=entry: find_any(app, ENTRY_ROLES, e), 10)

    # Sign in (the fake browser approves), then log out from the drawer, confirming with Return.
    press(find_any(app, ENTRY_ROLES, "Login"))
    press(wait_for("the Menu button after sign-in",
                   lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Menu")
                   if not find_any(app, ENTRY_ROLES, "Login") else None, 30))
    press(wait_for("the drawer's Logout entry", lambda: find_any(app, ENTRY_ROLES, "Logout"), 30))
    wait_for("the logout dialog", lambda: find(app, pyatspi.ROLE_DIALOG, "Logout")
             or find_any(app, {pyatspi.ROLE_PUSH_BUTTON}, "Logout"), 10)
    time.sleep(0.3)  # the dialog's opening transition
    key(RETURN)
    press(wait_for("the Menu button", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Menu"), 10))
    wait_for("the Login entry after Return confirmed the logout",
             lambda: find_any(app, ENTRY_ROLES, "Login"), 15)

    if failures:
        sys.exit(1)
    print("accessibility ok")


if __name__ == "__main__":
    main()
