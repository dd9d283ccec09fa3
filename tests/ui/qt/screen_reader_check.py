"""The running panel as a screen reader reads it: its accessibility tree
over AT-SPI, on a session bus, with the panel on an X display and the
stand-in driver over the camera emulator. Run by screen_reader_check.sh:

  screen_reader_check.py PANEL STANDIN_FOLDER EMULATOR

Checks each control's role and name at start, presses Down in the port list
as a user does, and checks the names that follow the connection.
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
AT_START = [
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
ICON, STATUS_LINE, PORTS, GAIN = 15, 19, 2, 13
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


def press(keysym_name):
    keysym = {"Down": 0xFF54, "Escape": 0xFF1B}[keysym_name]
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def main():
    panel_path, standin, emulator = (os.path.abspath(path) for path in sys.argv[1:4])
    folder = tempfile.mkdtemp(prefix="zelcam-a11y-")
    camera = start_emulator(emulator, folder)
    say_a_screen_reader_runs()
    env = dict(os.environ, ZELCAM_COM1=folder + "/COM1", LD_LIBRARY_PATH=standin,
               XDG_RUNTIME_DIR=folder, QT_QPA_PLATFORM="xcb")
    panel = subprocess.Popen([panel_path], env=env)
    try:
        dialog = wait_for(panel_dialog, "the panel's dialog on the accessibility bus", panel)
        check(dialog.name == "Zel Camera Example", "dialog name " + repr(dialog.name))
        found = children(dialog)
        check(len(found) == len(AT_START), "%d children: %r" % (len(found), found))
        for index, (want, got) in enumerate(zip(AT_START, found)):
            check(want == got, "child %d: want %r, got %r" % (index, want, got))
        named = [name for role, name in found if role != "panel"]
        check(all(named), "a control without a name: %r" % found)
        check(len(set(named)) == len(named), "two controls share a name: %r" % named)
        gain = dialog[GAIN]
        check(gain.description.startswith("增益：0 到 1023"), "gain description " + repr(gain.description))

        # The port list has the focus at start; Down chooses COM1.
        wait_for(lambda: dialog[PORTS].getState().contains(pyatspi.STATE_FOCUSED),
                 "the focus in the port list", panel)
        press("Down")
        wait_for(lambda: dialog[ICON].name == "已连接", "the status icon to say 已连接", panel)
        check(dialog[STATUS_LINE].name == "摄像机状态：ZC-L2048",
              "status line " + repr(dialog[STATUS_LINE].name))
        check(dialog[PORTS].name == "选择连接端口", "port list after the choice " + repr(dialog[PORTS].name))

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
    print("every control named; the status icon and line follow the connection")


if __name__ == "__main__":
    main()
