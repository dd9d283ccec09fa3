#!/usr/bin/env bash
# The running panel's accessibility tree as a screen reader reads it, on a
# virtual display and a session bus of its own:
#   screen_reader_check.sh PANEL STANDIN_FOLDER EMULATOR
# Needs Debian's xvfb, dbus, at-spi2-core and python3-pyatspi (which belongs
# to /usr/bin/python3), as test.sh installs them.
set -euo pipefail
missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v dbus-run-session >/dev/null || missing+=(dbus)
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi2-core)
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if [ ${#missing[@]} -gt 0 ]; then
  echo "screen_reader_check: missing packages: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
# The server picks a free display itself and says which (-displayfd): two X
# servers started at once elsewhere on the machine (xvfb-run -a) can never
# take the same one. -noreset: an X server resets when its last client
# leaves, and drops every connection still being set up at that moment;
# here the bus launcher and the atspi library connect and leave while the
# panel is starting, which then "could not connect to display".
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null; }
xvfb_pid=$XVFB_PID
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
display=
read -r -t 30 display <&"${XVFB[0]}" || true
if [ -z "$display" ]; then
  echo "screen_reader_check: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$display" dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/screen_reader_check.py" "$@"
