# Sourced by the scripts that run the Windows build under Wine (and by
# scripts/wine-run.sh, the cross build's emulator): a 32-bit prefix under
# build/ ($ZELCAM_WINE_PREFIX names another), made as a copy of one prefix
# booted once (build/wine-template), since a boot takes seconds and a copy
# a fraction of one.
#   wine_up     makes the prefix if needed, starts a wineserver that stays up
#   wine_setup  the prefix's settings for the panel's windows (needs the
#               zh_CN locale of build-win/)
#   wine_down   stops the wineserver
# Wine needs an X display for windows: run under scripts/virtual-display.sh.
# More in docs/windows.md.
zelcam_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${ZELCAM_WINE_PREFIX:-$zelcam_root/build/wine-prefix}" WINEARCH=win32 WINEDEBUG=-all \
       WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine_template=$zelcam_root/build/wine-template

# The booted template, once: the first caller boots it while the others
# wait on the lock.
wine_boot_template() {
  mkdir -p "$zelcam_root/build"
  (
    flock 9
    [ -e "$wine_template/.booted" ] && exit 0
    rm -rf "$wine_template"
    mkdir -p "$wine_template"
    # Its own server, gone again before the copies are made: a prefix is
    # whole only once its server has written the registry out.
    WINEPREFIX=$wine_template wineboot -i >/dev/null 2>&1 || true
    WINEPREFIX=$wine_template wineserver -w
    touch "$wine_template/.booted"
  ) 9>"$zelcam_root/build/wine-template.lock"
}

# The prefix, as a copy of the template, unless it is there already.
wine_prefix_ready() {
  [ -e "$WINEPREFIX/system.reg" ] && return 0
  wine_boot_template
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  cp -a "$wine_template" "$WINEPREFIX"
  rm -f "$WINEPREFIX/.booted"
}

wine_up() {
  wine_prefix_ready
  # A wineserver for the whole run (a server already up for this prefix, of
  # a run cut short, serves this one too): otherwise Wine's services,
  # started by the first program, hold CTest's output pipe for seconds
  # after every test.
  wineserver -p >/dev/null 2>&1 || true
  # Wine's services and the desktop's own process, started here and not by
  # the first program a test runs: they would hold that test's output pipe
  # (and CTest with it) open until the last window of the run had gone.
  # Under the Chinese locale the tests run in, whatever the caller's: the
  # desktop's process fixes the session's system fonts ("MS Shell Dlg")
  # for every program after it, and one started under a Western code page
  # after the prefix had last run a Western program gave the Chinese
  # window's tips Tahoma.
  local desktop_locale=(LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 LOCPATH="$zelcam_root/build-win/locale")
  env "${desktop_locale[@]}" wineboot >/dev/null 2>&1 || true
  env "${desktop_locale[@]}" setsid wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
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
  local com="$zelcam_root/build-win/wine-work/com" n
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
