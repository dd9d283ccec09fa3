#!/usr/bin/env bash
# The running panel's accessibility tree as a screen reader reads it, on a
# virtual display and a session bus of its own:
#   screen_reader_check.sh PANEL STANDIN_FOLDER EMULATOR [en]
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
# On a virtual display of its own (scripts/virtual-display.sh: a free
# display the server picks itself, and no reset when a client leaves, as
# the bus launcher and the atspi library connect and leave while the panel
# starts).
exec "$(dirname "$0")/../../../scripts/virtual-display.sh" \
  dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/screen_reader_check.py" "$@"
