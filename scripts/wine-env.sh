# Sourced by the scripts that run the Windows build under Wine: one 32-bit
# prefix under build/ (or $ZELCAM_WINE_PREFIX), set up once for the panel's
# windows.
#   wine_up     starts a wineserver that stays up, boots the prefix
#   wine_setup  the prefix's settings (needs the zh_CN locale of build-win)
#   wine_down   stops the wineserver
# Wine needs an X display for windows: run under xvfb-run.
mkdir -p build
export WINEPREFIX="${ZELCAM_WINE_PREFIX:-$PWD/build/wine-prefix}" WINEARCH=win32 WINEDEBUG=-all \
       WINEDLLOVERRIDES="mscoree,mshtml="

wine_up() {
  # A wineserver for the whole run, and a prefix booted first: otherwise
  # Wine's services, started by the first test, hold CTest's output pipe
  # for seconds after every test.
  mkdir -p "$WINEPREFIX"
  # A server already up for this prefix (a run before that was cut short)
  # serves this one too.
  wineserver -p >/dev/null 2>&1 || true
  wineboot -i >/dev/null 2>&1 || true
}

# Whether wine_setup has run for this prefix.
wine_setup_marker() { echo "$WINEPREFIX/.zelcam-settings-2"; }
wine_is_set_up() { [ -e "$(wine_setup_marker)" ]; }

wine_setup() {
  local locale_dir=$1 marker
  marker=$(wine_setup_marker)
  [ -e "$marker" ] && return 0
  # COM1 and COM2: the emulator's links in build-win/wine-work/com; COM3: a
  # device that is not there; COM4: not a serial line. Wine builds its
  # device links from these when it starts, hence the restart.
  local com="$PWD/build-win/wine-work/com" n
  mkdir -p "$com"
  for n in 1 2 3; do
    wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$com/com$n" /f >/dev/null 2>&1
  done
  wine reg add 'HKLM\Software\Wine\Ports' /v COM4 /d /dev/null /f >/dev/null 2>&1
  # No window manager under Xvfb: windows Wine manages itself, so hiding one
  # does not wait for a manager that never answers.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # The dialogs' font, 宋体 (SimSun), from a Song-style CJK font of the
  # system. The value's name is Chinese: written under the Chinese locale.
  local face
  for face in 宋体 SimSun; do
    LANG=zh_CN.UTF-8 LOCPATH="$locale_dir" \
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'AR PL UMing CN' /f \
      >/dev/null 2>&1
  done
  # Wine's own caption and symbol fonts, where the prefix looks for them.
  local font
  for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
    [ -e "/usr/share/wine/fonts/$font" ] &&
      ln -sf "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/$font"
  done
  touch "$marker"
  wine_down
  wine_up
}

wine_down() {
  wineserver -k >/dev/null 2>&1 || true
}
