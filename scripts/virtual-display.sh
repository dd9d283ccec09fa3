#!/usr/bin/env bash
# Runs a command on a virtual X display of its own:
#   scripts/virtual-display.sh COMMAND [ARGUMENT...]
# The server picks a free display number itself and says which (-displayfd),
# so commands started side by side (test.sh's stages) never share one, as
# `xvfb-run -a` can when two start at the same moment: both take :99, one
# server fails, and that command's programs talk to the other's server
# until it goes. -noreset: the server does not drop clients that are still
# connecting when the last one leaves.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: scripts/virtual-display.sh COMMAND [ARGUMENT...]" >&2
  exit 2
fi
command -v Xvfb >/dev/null || {
  echo "virtual-display.sh: no Xvfb (sudo apt-get install -y xvfb)" >&2
  exit 1
}
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null; }
xvfb_pid=$XVFB_PID
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
trap 'exit 143' TERM HUP INT
display=
read -r -t 30 display <&"${XVFB[0]}" || true
if [ -z "$display" ]; then
  echo "virtual-display.sh: Xvfb did not start" >&2
  exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit $status
