"""The running panel as a screen reader reads it: its accessibility tree
over AT-SPI, on a session bus, with the panel on an X display and the
stand-in driver over the camera emulator. Run by screen_reader_check.sh:

  screen_reader_check.py PANEL STANDIN_FOLDER EMULATOR [en]

Starts the panel under a locale that names no language (Chinese), or with
"en" under an English one; checks each control's role and name at start,
drops the frame-rate list through its "Press" action and reads the list's
name, opens the window's menu with the menu key and reads its items (the
settings-file items greyed), presses Down in the port list as a user does,
checks the names that follow the connection, and the menu's items again
(now usable).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Gio, GLib

# The dialog's children in template order: (role, name).
AT_START_CHINESE = [
    ("panel", "设置参数"),
    ("panel", "选择连接端口"),
    ("combo box", "选择连接端口"),
    ("panel", "摄像机状态"),
    ("panel", "曝光时间（微秒）"),
    ("text", "曝光时间（微秒）"),
    ("push button", "修改曝光时间"),
    ("panel", "帧频"),
    ("combo box", "帧频"),
    ("panel", "工作模式"),
    ("radio button", "工作模式：连续"),
    ("radio button", "工作模式：沿触发"),
    ("panel", "增益"),
    ("text", "增益"),
    ("push button", "修改增益"),
    ("image", "未连接"),
    ("push button", "关闭摄像机"),
    ("push button", "存储到记忆体"),
    ("push button", "恢复出厂设置"),
    ("label", "摄像机状态"),
]
AT_START_ENGLISH = [
    ("panel", "Settings"),
    ("panel", "Connection port"),
    ("combo box", "Connection port"),
    ("panel", "Camera status"),
    ("panel", "Exposure time (microseconds)"),
    ("text", "Exposure time (microseconds)"),
    ("push button", "Apply exposure time"),
    ("panel", "Frame rate"),
    ("combo box", "Frame rate"),
    ("panel", "Work mode"),
    ("radio button", "Work mode: Free run"),
    ("radio button", "Work mode: Edge trigger"),
    ("panel", "Gain"),
    ("text", "Gain"),
    ("push button", "Apply gain"),
    ("image", "Not connected"),
    ("push button", "Close camera"),
    ("push button", "Store"),
    ("push button", "Factory reset"),
    ("label", "Camera status"),
]
# What the connection changes, and the gain field's description.
AFTER_CONNECTING = {
    "zh": ("已连接", "摄像机状态：ZC-L2048", "增益：0 到 1023"),
    "en": ("Connected", "Camera status: ZC-L2048", "Gain: a whole number from 0 to 1023"),
}
# The window's menu, as the menu key opens it: (name, usable without a camera).
MENU_ITEMS = {
    "zh": [("保存设置到文件(V)...", False), ("从文件载入设置(L)...", False),
           ("关于 Zel Camera Example(A)...", True)],
    "en": [("Save Settings to File...", False), ("Load Settings from File...", False),
           ("About Zel Camera Example...", True)],
}
ICON, STATUS_LINE, PORTS, RATES, GAIN = 15, 19, 2, 8, 13
# Long enough for a loaded machine; only ever waited out when it fails.
DEADLINE_S = 30

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def wait_for(probe, what, panel=None):
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end:
        if panel is not None and panel.poll() is not None:
            sys.exit("the panel ended (%d) while waiting for %s" % (panel.returncode, what))
        value = probe()
        if value:
            return value
        time.sleep(0.05)
    sys.exit("gave up waiting for " + what)


def start_emulator(emulator, folder):
    process = subprocess.Popen(
        [emulator, "--camera", "COM1=ZC-L2048", "--link", "COM1=" + folder + "/COM1",
         "--state-dir", folder, "--stop-with-pid", str(os.getpid())],
        stdout=subprocess.PIPE, text=True)
    # It prints a line a port, then "ready"; at its end, nothing more (CTest's
    # timeout covers an emulator that hangs).
    for line in process.stdout:
        if line.strip() == "ready":
            return process
    sys.exit("the emulator did not come up")


def say_a_screen_reader_runs():
    # What a screen reader sets when it starts; Qt turns its bridge on then.
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for prop in ("IsEnabled", "ScreenReaderEnabled"):
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", prop, GLib.Variant("b", True))),
                      None, Gio.DBusCallFlags.NONE, -1, None)


def panel_dialog():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "zel-camera-example":
            for window in app:
                if window is not None and window.getRole() == pyatspi.ROLE_DIALOG \
                        and window.childCount > 0:
                    return window
    return None


def children(dialog):
    return [(child.getRoleName(), child.name) for child in dialog]


def do_action(accessible, name):
    actions = accessible.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    check(name in names, "actions of %r: %r" % (accessible.name, names))
    if name in names:
        actions.doAction(names.index(name))


def expanded(accessible):
    return accessible.getState().contains(pyatspi.STATE_EXPANDED)


def press(keysym_name):
    keysym = {"Down": 0xFF54, "Escape": 0xFF1B, "Menu": 0xFF67}[keysym_name]
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


# What the panel told the screen reader: the objects that took the focus,
# and the menus that came up, as a screen reader learns of a menu.
focused = []
menus_shown = []


def on_event(event):
    if not event.detail1:
        return
    try:
        if event.type.startswith("object:state-changed:focused"):
            focused.append(event.source)
        elif event.source.getRole() == pyatspi.ROLE_POPUP_MENU:
            menus_shown.append(event.source)
    except Exception:  # an object gone since
        pass


def pump_events():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def focused_menu_item():
    pump_events()
    for item in reversed(focused):
        try:
            if item.getRole() == pyatspi.ROLE_MENU_ITEM:
                return item
        except Exception:  # an object gone since
            pass
    return None


def check_menu(panel, language, connected):
    """The menu key opens the window's menu, and Down moves into it as a
    screen reader user does; its items have their names, the settings-file
    items usable only with a camera connected; Escape closes it."""
    del focused[:]
    del menus_shown[:]
    press("Menu")
    wait_for(lambda: pump_events() or menus_shown, "the window's menu to come up", panel)
    press("Down")
    item = wait_for(focused_menu_item, "a focused item of the window's menu", panel)
    menu = item.parent
    items = [(child.name, child.getState().contains(pyatspi.STATE_SENSITIVE))
             for child in menu if child is not None and child.getRole() == pyatspi.ROLE_MENU_ITEM]
    want = [(name, usable or connected) for name, usable in MENU_ITEMS[language]]
    check(items == want, "menu items %s: want %r, got %r"
          % ("connected" if connected else "at start", want, items))
    # Down lands on the first item that can be chosen.
    check(item.name == want[0 if connected else 2][0], "the item Down lands on: " + repr(item.name))
    press("Escape")
    wait_for(lambda: not menu.getState().contains(pyatspi.STATE_SHOWING), "the menu to close", panel)


def main():
    panel_path, standin, emulator = (os.path.abspath(path) for path in sys.argv[1:4])
    language = "en" if sys.argv[4:5] == ["en"] else "zh"
    at_start = AT_START_ENGLISH if language == "en" else AT_START_CHINESE
    icon_name, status_name, gain_description = AFTER_CONNECTING[language]
    folder = tempfile.mkdtemp(prefix="zelcam-a11y-")
    camera = start_emulator(emulator, folder)
    say_a_screen_reader_runs()
    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused",
                                           "object:state-changed:showing")
    env = {name: value for name, value in os.environ.items()
           if name not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES")}
    env.update(ZELCAM_COM1=folder + "/COM1", LD_LIBRARY_PATH=standin, XDG_RUNTIME_DIR=folder,
               QT_QPA_PLATFORM="xcb", LANG="en_US.UTF-8" if language == "en" else "C.UTF-8")
    panel = subprocess.Popen([panel_path], env=env)
    try:
        dialog = wait_for(panel_dialog, "the panel's dialog on the accessibility bus", panel)
        check(dialog.name == "Zel Camera Example", "dialog name " + repr(dialog.name))
        found = children(dialog)
        check(len(found) == len(at_start), "%d children: %r" % (len(found), found))
        for index, (want, got) in enumerate(zip(at_start, found)):
            check(want == got, "child %d: want %r, got %r" % (index, want, got))
        named = [name for role, name in found if role != "panel"]
        check(all(named), "a control without a name: %r" % found)
        check(len(set(named)) == len(named), "two controls share a name: %r" % named)
        gain = dialog[GAIN]
        check(gain.description.startswith(gain_description), "gain description " + repr(gain.description))

        # "Press" drops the frame-rate list, which is named as its box is,
        # and closes it again.
        rates = dialog[RATES]
        do_action(rates, "Press")
        wait_for(lambda: expanded(rates), "the frame-rate list to drop", panel)
        dropped = rates[0]
        check(dropped.getRoleName() == "list" and dropped.name == at_start[RATES][1],
              "dropped frame-rate list %r %r" % (dropped.getRoleName(), dropped.name))
        do_action(rates, "Press")
        wait_for(lambda: not expanded(rates), "the frame-rate list to close", panel)

        # The port list has the focus at start; Down chooses COM1.
        wait_for(lambda: dialog[PORTS].getState().contains(pyatspi.STATE_FOCUSED),
                 "the focus in the port list", panel)
        check_menu(panel, language, connected=False)
        wait_for(lambda: dialog[PORTS].getState().contains(pyatspi.STATE_FOCUSED),
                 "the focus back in the port list", panel)
        press("Down")
        wait_for(lambda: dialog[ICON].name == icon_name, "the status icon to say " + icon_name, panel)
        check(dialog[STATUS_LINE].name == status_name, "status line " + repr(dialog[STATUS_LINE].name))
        check(dialog[PORTS].name == at_start[PORTS][1],
              "port list after the choice " + repr(dialog[PORTS].name))
        check_menu(panel, language, connected=True)

        press("Escape")
        panel.wait(timeout=DEADLINE_S)
    finally:
        if panel.poll() is None:
            panel.kill()
            panel.wait()
            failures.append("the panel did not end on Escape")
        camera.terminate()
        camera.wait()
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        sys.exit("%d failures" % len(failures))
    print("every control named; the status icon and line follow the connection; the menu's items too")


if __name__ == "__main__":
    main()
