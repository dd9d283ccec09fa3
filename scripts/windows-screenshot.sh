#!/usr/bin/env bash
# Pictures of the Win32 window as Wine renders it, connected to a scripted
# camera, into docs/, in Chinese (a Chinese locale) and in English (an
# English one), and on screens of 150 % and 200 %: run after
# scripts/windows-tests.sh has built build-win.
#   scripts/virtual-display.sh scripts/windows-screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh
export LANG=zh_CN.UTF-8 LOCPATH="$PWD/build-win/locale"
wine_up
trap wine_down EXIT
wine_setup "$PWD/build-win/locale"

shoot() {  # caption output [about | menu]
  # The window of the shot before, with the same caption, gone first.
  for _ in $(seq 100); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || break
    sleep 0.1
  done
  (cd build-win/tests && exec wine ./show-window.exe 8 ${3:-} >/dev/null 2>&1) &
  local shown=$! window=""
  for _ in $(seq 60); do
    sleep 0.1
    window=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
  done
  [ -n "$window" ] || { echo "no window \"$1\"" >&2; exit 1; }
  sleep 1  # the first paint, and the connection
  if [ "${3:-}" = menu ]; then
    # The system menu is a window of its own over the dialog: the screen
    # where the dialog stands.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  else
    import -window "$window" "$2"
  fi
  kill "$shown" 2>/dev/null || true
  wait "$shown" 2>/dev/null || true
  echo "$2"
}
shoot "Zel Camera Example" docs/window-win32-connected.png
shoot "关于 Zel Camera Example" docs/window-win32-about.png about
shoot "Zel Camera Example" docs/window-win32-menu.png menu
export LANG=en_US.UTF-8
shoot "Zel Camera Example" docs/window-win32-connected-en.png
shoot "About Zel Camera Example" docs/window-win32-about-en.png about
shoot "Zel Camera Example" docs/window-win32-menu-en.png menu
wine_down

# The window on screens of 150 % and 200 %, in Chinese: each DPI in a
# prefix of its own (Wine's DPI is the prefix's LogPixels), so that the
# tests' stays at 96.
export LANG=zh_CN.UTF-8
for dpi in 144 192; do
  export WINEPREFIX="$PWD/build/wine-prefix-dpi$dpi"
  wine_up
  wine_setup "$PWD/build-win/locale"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wine_down
  wine_up
  shoot "Zel Camera Example" "docs/window-win32-${dpi}dpi.png"
  wine_down
done
