# Walks the program with pyatspi as a screen reader does while xdotool plays the user: the
# tree at start, a pull-down opened by Alt+B, a colour chosen by Down and Enter, and the focus
# and check events heard on the way; the highlighted item read and moved through the menus'
# selection; a field of the options dialog edited through its editable text. Prints FAIL
# lines and exits 1 on any difference.
#   atspi_walk.py PID
# With ATSPI_WALK_KEYS=pipe the keys are asked of whoever runs the walk: a line "keys KEY..."
# (xdotool's names) on standard output, answered "ok" on standard input once they are pressed.
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

pid = int(sys.argv[1])
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(what)
        print("FAIL: %s\n  got:      %r\n  expected: %r" % (what, got, expected))


def pump(seconds, until=lambda: False):
    context = GLib.MainContext.default()
    deadline = time.time() + seconds
    while time.time() < deadline and not until():
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)
    return until()


def wait_for(what, seconds, until):
    if not pump(seconds, until):
        failures.append(what)
        print("FAIL: waited %d s for %s" % (seconds, what))


def find_application():
    desktop = Atspi.get_desktop(0)
    for _ in range(200):
        for i in range(desktop.get_child_count()):
            a = desktop.get_child_at_index(i)
            if a is not None and a.get_process_id() == pid:
                return a
        time.sleep(0.05)
    return None


STATES = ("focused", "checked", "active", "modal", "expanded")


def line(node, depth):
    s = node.get_state_set()
    flags = [f for f in STATES if s.contains(getattr(Atspi.StateType, f.upper()))]
    if not s.contains(Atspi.StateType.SHOWING):
        flags.append("hidden")
    text = "  " * depth + node.get_role_name()
    if node.get_name():
        text += ' "%s"' % node.get_name()
    return text + "".join(" " + f for f in flags)


def outline(node, depth=0, max_depth=3, out=None):
    out = [] if out is None else out
    out.append(line(node, depth))
    if depth < max_depth:
        for i in range(node.get_child_count()):
            outline(node.get_child_at_index(i), depth + 1, max_depth, out)
    return out


def child_named(node, role, name):
    for i in range(node.get_child_count()):
        c = node.get_child_at_index(i)
        if c.get_role_name() == role and c.get_name() == name:
            return c
    return None


def checked_names(menu):
    names = []
    for i in range(menu.get_child_count()):
        c = menu.get_child_at_index(i)
        if c.get_state_set().contains(Atspi.StateType.CHECKED):
            names.append(c.get_name())
    return names


def keys(*names):
    if os.environ.get("ATSPI_WALK_KEYS") == "pipe":
        print("keys " + " ".join(names), flush=True)
        answer = sys.stdin.readline().strip()
        if answer != "ok":
            print("FAIL: keys %s: %s" % (" ".join(names), answer or "no answer"))
            sys.exit(1)
        return
    window = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "Twirly"],
                            capture_output=True, text=True).stdout.split()
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=True)
    subprocess.run(["xdotool", "key"] + list(names), check=True)


app = find_application()
if app is None:
    print("FAIL: no application of process %d on the accessibility desktop" % pid)
    sys.exit(1)

# A keystroke listener, as a reader's: the program passes its keys to the registry, which tells
# the listener. It consumes none, and is told without being waited for, since the walk does
# not serve the bus while its keys are pressed.
keys_heard = []


def on_key(event, data=None):
    if event.type == Atspi.EventType.KEY_PRESSED_EVENT:
        keys_heard.append(event.event_string)
    return False


key_listener = Atspi.DeviceListener.new(on_key, None)
Atspi.register_keystroke_listener(
    key_listener, None, 0,
    (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT),
    Atspi.KeyListenerSyncType.NOSYNC)

tree_at_start = [
    'application "Twirly"',
    '  frame "Twirly" active',
    "    menu bar",
    '      menu "Options"',
    '      menu "Background"',
    '      menu "Foreground"',
    "    panel focused",
]
# The host activates the window in its own time.
pump(20, lambda: outline(app) == tree_at_start)
check("the tree at start", outline(app), tree_at_start)

heard = []


def on_event(event):
    if event.detail1 == 1 or event.type.endswith("checked"):
        heard.append("%s %s %s %d" % (event.type, event.source.get_role_name(),
                                      event.source.get_name(), event.detail1))


listener = Atspi.EventListener.new(on_event)
listener.register("object:state-changed:focused")
listener.register("object:state-changed:checked")

frame = app.get_child_at_index(0)
bar = frame.get_child_at_index(0)
background = child_named(bar, "menu", "Background")
keys("alt+b")
pump(5, lambda: background.get_state_set().contains(Atspi.StateType.EXPANDED))
black = background.get_child_at_index(0)
check("Background opened", line(background, 0), 'menu "Background" expanded')
check("its first item", line(black, 0), 'radio menu item "Black" focused')
check("its checked item", checked_names(background), ["White"])
check("the key bindings of a title and an item",
      [Atspi.Action.get_key_binding(background, 0), Atspi.Action.get_key_binding(black, 0)],
      ["Alt+B", "B"])

# One key at a time, as a user reads the item before choosing it: keys that come together are
# handled in one turn of the program's loop, which tells only where they led.
keys("Down")
wait_for("Blue to be focused", 10, lambda: "Blue 1" in " ".join(heard[-1:]))
keys("Return")
pump(5, lambda: any("checked" in h and "Blue 1" in h for h in heard) and "panel" in " ".join(heard[-1:]))
check("the keys a keystroke listener heard pressed", keys_heard[-2:], ["Down", "Return"])
check("the events heard", heard, [
    "object:state-changed:focused radio menu item Black 1",
    "object:state-changed:focused radio menu item Blue 1",
    "object:state-changed:checked radio menu item White 0",
    "object:state-changed:checked radio menu item Blue 1",
    "object:state-changed:focused panel  1",
])
check("exactly one checked per colour menu",
      [checked_names(background), checked_names(child_named(bar, "menu", "Foreground"))],
      [["Blue"], ["Black"]])
foreground = child_named(bar, "menu", "Foreground")
red = child_named(foreground, "radio menu item", "Red")
check("the action of an item", Atspi.Action.get_action_name(red, 0), "click")
check("clicking it by its action", Atspi.Action.do_action(red, 0), True)
pump(5, lambda: checked_names(foreground) == ["Red"])
check("the colour its action chose", checked_names(foreground), ["Red"])


def selected_names(node):
    # The highlight may move between the count and the look.
    children = [Atspi.Selection.get_selected_child(node, i)
                for i in range(Atspi.Selection.get_n_selected_children(node))]
    return [c.get_name() for c in children if c is not None]


keys("alt+b")
wait_for("Background to open again", 10,
         lambda: background.get_state_set().contains(Atspi.StateType.EXPANDED))
check("the highlighted title and item", [selected_names(bar), selected_names(background)],
      [["Background"], ["Black"]])
check("highlighting Red", Atspi.Selection.select_child(background, 2), True)
wait_for("Red highlighted", 10, lambda: selected_names(background) == ["Red"])
red_background = background.get_child_at_index(2)
check("the highlighted item", [line(red_background, 0),
                               Atspi.Selection.is_child_selected(background, 2),
                               Atspi.Selection.is_child_selected(background, 0)],
      ['radio menu item "Red" focused', True, False])
check("a highlight cannot be taken away", Atspi.Selection.clear_selection(background), False)
keys("Escape", "Escape")
wait_for("the menus to close", 10, lambda: selected_names(bar) == [])


def top_level(role):
    # A window that goes while it is looked at is no longer at its index, or no longer there
    # when its role is asked.
    for i in range(app.get_child_count()):
        c = app.get_child_at_index(i)
        try:
            if c is not None and c.get_role_name() == role:
                return c
        except GLib.Error:
            continue
    return None


def field_line(node):
    text = Atspi.Text.get_text(node, 0, -1)
    labels = [r.get_target(0).get_name() for r in node.get_relation_set()
              if r.get_relation_type() == Atspi.RelationType.LABELLED_BY]
    return line(node, 0) + ' text="%s" caret=%d labelled by %r' % (
        text, Atspi.Text.get_caret_offset(node), labels)


keys("alt+o", "n")
pump(5, lambda: top_level("dialog") is not None)
dialog = top_level("dialog")
if dialog is None:
    check("the options dialog on the desktop", None, "dialog")
else:
    children = [dialog.get_child_at_index(i) for i in range(dialog.get_child_count())]
    check("the options dialog", [line(dialog, 0)] + [
        field_line(c) if c.get_role_name() == "entry" else line(c, 1) for c in children], [
        'dialog "TWIRLY Drawing Options" active modal',
        '  label "TWIRLY Drawing Options"',
        '  label "Number of Boxes:"',
        'entry "Number of Boxes:" focused text="50" caret=2 labelled by [\'Number of Boxes:\']',
        '  label "Increment Divisor:"',
        'entry "Increment Divisor:" text="20" caret=2 labelled by [\'Increment Divisor:\']',
        '  push button "OK"',
        '  push button "Esc=Cancel"',
    ])
    divisor = children[4]
    texts = []

    def on_text(event):
        if event.source.get_role_name() == "entry":
            texts.append("%s %d %d %s" % (event.type, event.detail1, event.detail2, event.any_data)
                         if event.type.startswith("object:text-changed") else
                         "%s %d" % (event.type, event.detail1))

    text_listener = Atspi.EventListener.new(on_text)
    text_listener.register("object:text-changed")
    text_listener.register("object:text-caret-moved")

    def text_of(node):
        return (Atspi.Text.get_text(node, 0, -1), Atspi.Text.get_character_count(node),
                Atspi.Text.get_caret_offset(node))

    # Through the field's own rules: a tab, a line break and a character beyond its code page
    # fall away, and its limit of 2 cuts the rest.
    check("setting the divisor's text",
          Atspi.EditableText.set_text_contents(divisor, "\t4\u20ac7\n9"), True)
    wait_for("the divisor to read 47", 10, lambda: text_of(divisor) == ("47", 2, 2))
    check("the divisor set", text_of(divisor), ("47", 2, 2))
    check("deleting its second character", Atspi.EditableText.delete_text(divisor, 1, 2), True)
    wait_for("the divisor to read 4", 10, lambda: text_of(divisor)[0] == "4")
    accented = "\u00e9"
    check("inserting an accented letter",
          Atspi.EditableText.insert_text(divisor, 0, accented, len(accented.encode())), True)
    wait_for("the divisor to read \u00e94", 10, lambda: text_of(divisor)[0] == accented + "4")
    check("the divisor, counted in characters", text_of(divisor), (accented + "4", 2, 1))
    try:
        label_edited = Atspi.EditableText.set_text_contents(children[3], "x")
    except GLib.Error:
        label_edited = "refused"
    check("a label is not editable", label_edited, "refused")
    heard_texts = [
        "object:text-changed:delete 0 2 20",
        "object:text-changed:insert 0 2 47",
        "object:text-changed:delete 1 1 7",
        "object:text-caret-moved 1",
        "object:text-changed:insert 0 1 " + accented,
        # and no caret move: after the new first letter, the caret is at 1 as it was
    ]
    wait_for("the text events of the divisor", 10, lambda: len(texts) >= len(heard_texts))
    check("the text events of the divisor", texts, heard_texts)
    keys("0", "Return")
    pump(5, lambda: top_level("alert") is not None)
    alert = top_level("alert")
    check("the message box", outline(alert) if alert else None, [
        'alert "TWIRLY" active modal',
        '  label "Values must be greater than zero."',
        '  push button "OK" focused',
    ])
    keys("Return")
    pump(5, lambda: top_level("alert") is None)
    keys("Escape")
    pump(5, lambda: top_level("dialog") is None)
    check("both closed", [top_level("alert"), top_level("dialog")], [None, None])

with open("/proc/%d/status" % pid) as status:
    threads = [l.split()[1] for l in status if l.startswith("Threads:")]
check("threads of the program", threads, ["1"])
sys.exit(1 if failures else 0)
