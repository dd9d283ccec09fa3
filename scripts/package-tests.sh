#!/usr/bin/env bash
# Checks the packages that ./package.sh wrote into dist/, as a user gets
# them, without installing anything into this machine:
#   Debian   the file lists and dependencies, lintian, and the panel and
#            zelcam-ctl run from the packages unpacked into a scratch root
#            (dpkg-deb -x), on the unpacked emulator through the unpacked
#            stand-in
#   zip      unpacked into a folder with spaces in its name; the exe runs
#   Debian upgrades, as apt would make them (simulated on a status file):
#            a newer panel alone keeps the stand-in, a newer stand-in alone
#            is refused for its reason
#   NSIS     a silent install into a Wine prefix of its own; the installed
#            exe connects on COM1 to a scripted driver DLL put beside it and
#            the installed zelcam-ctl.exe shows that camera; the uninstall
#            entry's values; the version information of the installer and
#            of what it installed; a silent install or uninstall over a
#            running panel exits 3 and changes nothing, a silent downgrade
#            exits 4 unless allowed; the silent uninstall leaves none of the
#            files, shortcuts and registry values the install created, and
#            takes nothing else; then the installer driven through its
#            pages in English and in Chinese: its licence, its components'
#            names and descriptions, the "run" box, the question when the
#            panel runs (Retry once it is closed), an interactive uninstall
# Needs a display (scripts/virtual-display.sh scripts/package-tests.sh) and, for the
# Windows packages, build-win/ (scripts/windows-tests.sh) for the scripted
# driver DLL and the tools that drive the window and the installer and read
# version information.
#
#   scripts/package-tests.sh --linux-only     the Debian packages alone
#   scripts/package-tests.sh --windows-only   the Windows packages alone (the
#                                             two can run side by side)
#   scripts/package-tests.sh --windows-part=silent|pages|english
#                                             the silent installs, the
#                                             Chinese installer's pages
#                                             through to the uninstall, or
#                                             the English installer's pages
#                                             alone, each in a prefix of its
#                                             own (the three can run side by
#                                             side, on displays of their own)
set -euo pipefail
cd "$(dirname "$0")/.."

linux_only=false windows_only=false windows_parts="silent pages english"
for argument in "$@"; do
  case "$argument" in
    --linux-only) linux_only=true ;;
    --windows-only) windows_only=true ;;
    --windows-part=silent|--windows-part=pages|--windows-part=english) windows_only=true windows_parts=${argument#*=} ;;
    *) echo "package-tests.sh: unknown option $argument" >&2; exit 2 ;;
  esac
done
windows_part() { [[ " $windows_parts " == *" $1 "* ]]; }

. scripts/ensure-packages.sh
if $linux_only; then
  require_packages_for packaging display
else
  require_packages_for packaging display windows
fi

version=$(sed -n 's/^project(ZelCameraExample VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The version as it stands in an extended regular expression.
version_re=$(sed 's/[.+]/\\&/g' <<<"$version")
arch=$(dpkg --print-architecture)
scratch="$PWD/build-package-test"
mkdir -p "$scratch"
$windows_only || rm -rf "$scratch/root" "$scratch/run"
windows_part silent && ! $linux_only && rm -rf "$scratch/zip test"

failures=0
pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
# expect DESCRIPTION COMMAND...: passes when the command succeeds.
expect() {
  local description=$1; shift
  if "$@"; then pass "$description"; else fail "$description"; fi
}
# contains TEXT PATTERN: the text holds a line matching the extended regex.
contains() { grep -Eq -- "$2" <<<"$1"; }
# Polls for a condition, for at most about ten seconds (a start-up, not a
# measure: nothing here depends on how long it takes).
wait_for() {
  local i
  for i in $(seq 200); do "$@" && return 0; sleep 0.05; done
  return 1
}

if ! $windows_only; then
echo "== Debian packages"
panel_deb="dist/zel-camera-example_${version}_${arch}.deb"
standin_deb="dist/zel-camera-example-standin_${version}_${arch}.deb"
for deb in "$panel_deb" "$standin_deb"; do
  [ -f "$deb" ] || { echo "FAIL $deb is missing: run ./package.sh first"; exit 1; }
done

files() { dpkg-deb -c "$1" | awk '{ print substr($6, 2) }' | grep -v '/$'; }
panel_files=$(files "$panel_deb")
standin_files=$(files "$standin_deb")
# What each package must hold; the install rules may add more (a man page,
# a completion file), which the rules below still bound.
for path in /usr/bin/zel-camera-example /usr/bin/zelcam-ctl \
            /usr/share/applications/zel-camera-example.desktop \
            /usr/share/icons/hicolor/48x48/apps/zel-camera-example.png \
            /usr/share/icons/hicolor/scalable/apps/zel-camera-example.svg \
            /usr/share/doc/zel-camera-example/copyright /usr/share/doc/zel-camera-example/changelog.gz; do
  expect "zel-camera-example holds $path" contains "$panel_files" "^${path}\$"
done
for path in /usr/bin/zel-camera-example-standin /usr/libexec/zel-camera-example/zelcam-sim \
            "/usr/lib/[^/]+/zel-camera-example/standin/libzelcamera.so" \
            /usr/share/doc/zel-camera-example-standin/copyright; do
  expect "zel-camera-example-standin holds $path" contains "$standin_files" "^${path}\$"
done
# A driver library in a folder the system's loader searches would beat the
# maker's; the panel's package carries none of the stand-in.
expect "zel-camera-example holds nothing of the stand-in" \
  bash -c '! grep -Eq "zelcamera|zelcam-sim|standin" <<<"$1"' _ "$panel_files"
expect "the stand-in's library is only in its private folder" \
  bash -c '! grep -E "libzelcamera" <<<"$1" | grep -Ev "^/usr/lib/[^/]+/zel-camera-example/standin/"' _ "$standin_files"
expect "nothing under /usr/local, /etc or /opt" \
  bash -c '! grep -Eq "^/(usr/local|etc|opt)/" <<<"$1"' _ "$panel_files
$standin_files"

field() { dpkg-deb -f "$1" "$2"; }
expect "both packages are version $version" \
  test "$(field "$panel_deb" Version) $(field "$standin_deb" Version)" = "$version $version"
expect "the stand-in depends on a panel at least as new as itself" \
  contains "$(field "$standin_deb" Depends)" "(^|, )zel-camera-example \(>= $version\)(,|$)"
expect "the changelog's latest entry is version $version" \
  contains "$(dpkg-deb --fsys-tarfile "$panel_deb" | tar -xO ./usr/share/doc/zel-camera-example/changelog.gz |
              gunzip | head -n 1)" "^zel-camera-example \(${version//./\\.}\) "

# Upgrades, as apt would do them on a machine with both packages installed
# (a status file of this machine's packages and the two, apt only
# simulating): the packages of a newer version are these with the version
# raised, as the build writes them.
upgrade="$scratch/upgrade"
rm -rf "$upgrade"
mkdir -p "$upgrade/lists/partial" "$upgrade/cache/archives/partial"
cp /var/lib/dpkg/status "$upgrade/status"
for deb in "$panel_deb" "$standin_deb"; do
  { dpkg-deb -f "$deb" | sed '/^Package:/a Status: install ok installed'; echo; } >>"$upgrade/status"
done
newer="$version+1"
newer_re=$(sed 's/[.+]/\\&/g' <<<"$newer")
raise() {  # raise DEB OUTPUT: the package at version $newer
  rm -rf "$upgrade/tree"
  dpkg-deb -R "$1" "$upgrade/tree"
  sed -i -e "s/^Version: .*/Version: $newer/" -e "s/zel-camera-example (>= $version)/zel-camera-example (>= $newer)/" \
    "$upgrade/tree/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$upgrade/tree" "$2" >/dev/null
}
raise "$panel_deb" "$upgrade/panel-newer.deb"
raise "$standin_deb" "$upgrade/standin-newer.deb"
apt_simulate() {
  (cd "$upgrade" && apt-get -s -o Dir::State::status="$upgrade/status" -o Dir::Etc::SourceList=/dev/null \
     -o Dir::Etc::SourceParts="$upgrade/lists" -o Dir::State::Lists="$upgrade/lists" -o Dir::Cache="$upgrade/cache" \
     -o Debug::NoLocking=1 install "$@" 2>&1)
}
said=$(apt_simulate ./panel-newer.deb) && status=0 || status=$?
expect "a newer panel installed alone upgrades it" contains "$said" "^Inst zel-camera-example \[$version_re\] \($newer_re "
expect "a newer panel installed alone keeps the stand-in" \
  bash -c '! grep -q "^Remv zel-camera-example-standin" <<<"$1"' _ "$said"
said=$(apt_simulate ./standin-newer.deb) && status=0 || status=$?
expect "a newer stand-in alone is refused (apt exits 100)" test "$status" -eq 100
expect "a newer stand-in alone is refused for the panel it needs" \
  contains "$said" "zel-camera-example-standin : Depends: zel-camera-example \(>= $newer_re\) but $version_re is to be installed"
said=$(apt_simulate ./panel-newer.deb ./standin-newer.deb) && status=0 || status=$?
expect "both newer together upgrade both" \
  test "$(grep -Ec "^Inst zel-camera-example(-standin)? \[$version_re\] \($newer_re " <<<"$said")" -eq 2
for library in libqt6widgets6 libc6; do
  expect "the panel's dependency on $library is computed, with its version" \
    contains "$(field "$panel_deb" Depends)" "(^|, )$library \(>= [0-9.]+\)(,|$)"
done

# lintian: no error, and no warning beyond these, each kept on purpose:
#   no-manual-page [usr/bin/zel-camera-example]           a window with no
#       options, documented in the README; its menu entry is how it starts
#   no-manual-page [usr/bin/zel-camera-example-standin]   a launcher for
#       trying the panel, documented in the README and its --help-less
#       header; it takes zelcam-ctl's arguments
kept_warnings='^W: zel-camera-example(-standin)?: no-manual-page \[usr/bin/(zel-camera-example|zel-camera-example-standin)\]$'
lintian_output=$(lintian "$panel_deb" "$standin_deb" 2>&1 | grep -E '^[EW]: ' || true)
expect "lintian reports no error" bash -c '! grep -q "^E: " <<<"$1"' _ "$lintian_output"
expect "lintian warns of nothing but the kept warnings" \
  bash -c '! grep "^W: " <<<"$1" | grep -Ev "$2"' _ "$lintian_output" "$kept_warnings"
[ -n "$lintian_output" ] && sed 's/^/     lintian: /' <<<"$lintian_output"

root="$scratch/root"
mkdir -p "$root"
dpkg-deb -x "$panel_deb" "$root"
dpkg-deb -x "$standin_deb" "$root"
expect "every program is stripped" \
  bash -c '! find "$1" -type f -exec file {} + | grep ELF | grep -q "not stripped"' _ "$root"
expect "zelcam-ctl --version says $version" \
  contains "$("$root/usr/bin/zelcam-ctl" --version)" "\b${version//./\\.}\b"
expect "the emulator's --version says $version" \
  contains "$("$root/usr/libexec/zel-camera-example/zelcam-sim" --version)" "\b${version//./\\.}\b"

# Nothing of this machine's environment leads to another driver.
unset LD_LIBRARY_PATH
run="$scratch/run"
mkdir -p "$run/runtime" "$run/state"
chmod 700 "$run/runtime"
export XDG_RUNTIME_DIR="$run/runtime" XDG_STATE_HOME="$run/state"
status=0
"$root/usr/bin/zelcam-ctl" COM1 show >"$run/ctl-alone.out" 2>&1 || status=$?
expect "zelcam-ctl alone finds no driver (the stand-in is private): exit 3" test "$status" -eq 3
shown=$("$root/usr/bin/zel-camera-example-standin" zelcam-ctl COM1 show 2>&1) || true
expect "the launcher's zelcam-ctl shows the emulator's camera on COM1" \
  contains "$shown" "^camera +ZC-L2048 on COM1 "

# The panel through the launcher: COM1 chosen from the keyboard, as the
# list has the focus when the window opens.
"$root/usr/bin/zel-camera-example-standin" >"$run/panel.out" 2>&1 &
launcher=$!
window=
find_window() { window=$(xdotool search --name '^Zel Camera Example$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
if wait_for find_window; then
  panel=$(xdotool getwindowpid "$window")
  pass "the panel's window opens"
  xdotool windowfocus --sync "$window" key Down
  com1=$(readlink -f "$XDG_RUNTIME_DIR/zel-camera-example/COM1")
  holds_standin() { grep -q "$root/usr/lib/[^/]*/zel-camera-example/standin/libzelcamera.so" "/proc/$panel/maps"; }
  holds_com1() { local fd; for fd in /proc/"$panel"/fd/*; do [ "$(readlink "$fd")" = "$com1" ] && return 0; done; return 1; }
  expect "the panel loaded the unpacked stand-in" wait_for holds_standin
  expect "the panel holds the emulator's COM1 open" wait_for holds_com1
  import -window root "$scratch/panel-connected.png" 2>/dev/null || true
  kill -TERM "$launcher"
  wait "$launcher" || true
  expect "the panel ends with its launcher" bash -c '! kill -0 "$1" 2>/dev/null' _ "$panel"
else
  fail "the panel's window opens"; cat "$run/panel.out"
  kill -TERM "$launcher" 2>/dev/null || true
  wait "$launcher" || true
fi

fi

if ! $linux_only; then
  echo "== Windows packages under Wine"
  zip="dist/zel-camera-example-${version}-win32.zip"
  setup="dist/zel-camera-example-${version}-win32-setup.exe"
  for file in "$zip" "$setup"; do
    [ -f "$file" ] || { echo "FAIL $file is missing: run ./package.sh first"; exit 1; }
  done
  drive_panel="$PWD/build-win/tests/drive-panel.exe"
  drive_installer="$PWD/build-win/tests/drive-installer.exe"
  version_info="$PWD/build-win/tests/print-version-info.exe"
  probe_driver="$PWD/build-win/tests/probe/search/zelcamera.dll"
  if [ ! -f build-win/CMakeCache.txt ]; then
    echo "FAIL build-win/ is missing: run scripts/virtual-display.sh scripts/windows-tests.sh --build-only first"; exit 1
  fi
  # Built when missing only: under test.sh the rest of build-win/ may be
  # building meanwhile, and two builds of one tree must not overlap.
  [ -f "$drive_panel" ] && [ -f "$drive_installer" ] && [ -f "$version_info" ] && [ -f "$probe_driver" ] ||
    cmake --build build-win --target drive-panel drive-installer print-version-info probe_search >/dev/null
  # A prefix of its own for each part, as freshly booted: what the
  # installer meets on a new machine (a copy of the booted template,
  # scripts/wine-env.sh), with one wineserver for the whole part: a server
  # started afresh for each step costs seconds. Each step waits for what
  # it started itself.
  use_prefix() {
    ZELCAM_WINE_PREFIX="$1" . scripts/wine-env.sh
    rm -rf "$WINEPREFIX"
    wine_up
    trap wine_down EXIT
    drive_c="$WINEPREFIX/drive_c"
    program_dir="$drive_c/Program Files/Zel Camera Example"
    panel_exe="$program_dir/Zel Camera Example.exe"
  }
  panel_window() { xdotool search --name '^Zel Camera Example$' >/dev/null 2>&1; }
  start_panel() {
    (cd "$program_dir" && exec wine "Zel Camera Example.exe" >/dev/null 2>&1) &
    panel_job=$!
    wait_for panel_window
  }
  close_panel() {
    wine taskkill /F /IM "Zel Camera Example.exe" >/dev/null 2>&1 || true
    wait "$panel_job" 2>/dev/null || true
  }

  if windows_part silent; then
    use_prefix "$scratch/wine-prefix"

    # The zip, into a folder with spaces in its name.
    folder="$scratch/zip test/Zel Camera Example portable"
    mkdir -p "$folder"
    unzip -q "$zip" -d "$folder"
    top="$folder/zel-camera-example-${version}-win32"
    zip_files=$(cd "$top" && find . -type f | sort | tr '\n' ' ')
    expect "the zip holds the exe, zelcam-ctl.exe, the read-me and standin/zelcamera.dll" \
      test "$zip_files" = "./README.txt ./Zel Camera Example.exe ./standin/zelcamera.dll ./zelcam-ctl.exe "
    said=$(cd "$top" && wine "$drive_panel" "Zel Camera Example.exe" 2>&1) && status=0 || status=$?
    expect "the zip's exe runs from a folder with spaces and ends with its window" test "$status" -eq 0
    expect "the zip's zelcam-ctl.exe --version says $version" \
      contains "$(wine "$top/zelcam-ctl.exe" --version 2>&1 | tr -d '\r')" "${version//./\\.}"
    # Version information, from the project's version, on every program and
    # library shipped, and on the installer.
    versions_of() { wine "$version_info" "$1" 2>&1 | tr -d '\r' || true; }
    for file in "Zel Camera Example.exe" zelcam-ctl.exe standin/zelcamera.dll; do
      expect "the zip's $file carries version information $version" \
        contains "$(versions_of "$top/$file")" "^file-version: $version_re\$"
    done
    said=$(versions_of "$setup")
    expect "the installer's version information is $version" contains "$said" "^file-version: $version_re\$"
    expect "the installer's version information describes it" contains "$said" " FileDescription: Zel Camera Example setup\$"

    # Everything under drive C: (but Wine's temporary files) and the
    # registry's software keys, one line each.
    snapshot() {
      (cd "$drive_c" && find . ! -path './users/*/Temp*' ! -path './windows/*' | sort) >"$1.files"
      local hive
      : >"$1.registry"
      for hive in 'HKLM\Software' 'HKCU\Software'; do
        wine reg export "$hive" "$1.export" /y >/dev/null 2>&1
        iconv -f UTF-16 -t UTF-8 "$1.export" | tr -d '\r' |
          awk '/^\[/ { key = $0; print key; next } /^"/ { print key " " $0 }' >>"$1.registry"
      done
      sort -o "$1.registry" "$1.registry"
    }
    snapshot "$scratch/before"
    wine "$setup" /S >/dev/null 2>&1 && status=0 || status=$?
    expect "the installer runs silently (/S)" test "$status" -eq 0
    snapshot "$scratch/installed"
    comm -13 "$scratch/before.files" "$scratch/installed.files" >"$scratch/created.files"
    comm -13 "$scratch/before.registry" "$scratch/installed.registry" >"$scratch/created.registry"
    created=$(cat "$scratch/created.files")
    installed_dir="./Program Files/Zel Camera Example"
    menu="./ProgramData/Microsoft/Windows/Start Menu/Programs/Zel Camera Example"
    for path in "$installed_dir/Zel Camera Example.exe" "$installed_dir/zelcam-ctl.exe" \
                "$installed_dir/README.txt" "$installed_dir/Uninstall.exe" "$menu/Zel Camera Example.lnk"; do
      expect "the installer created ${path#./}" grep -qxF -- "$path" "$scratch/created.files"
    done
    expect "the stand-in is off by default" bash -c '! grep -q "standin" "$1"' _ "$scratch/created.files"
    expect "the shortcut starts the installed exe, whose icon it shows" \
      grep -q "Zel Camera Example.exe" "$drive_c/${menu#./}/Zel Camera Example.lnk"
    uninstall_key='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zel Camera Example'
    homepage=$(sed -n 's/^ *HOMEPAGE_URL "\(.*\)")$/\1/p' CMakeLists.txt)
    for value in '"DisplayName"="Zel Camera Example"' "\"DisplayVersion\"=\"$version\"" \
                 '"Publisher"="Zel Camera Example project"' \
                 '"DisplayIcon"="C:\\Program Files\\Zel Camera Example\\Zel Camera Example.exe"' \
                 '"InstallLocation"="C:\\Program Files\\Zel Camera Example"' \
                 "\"URLInfoAbout\"=\"$homepage\"" \
                 '"UninstallString"="\"C:\\Program Files\\Zel Camera Example\\Uninstall.exe\""'; do
      expect "Add/Remove Programs lists $value" grep -qxF -- "[$uninstall_key] $value" "$scratch/created.registry"
    done
    # The size in kilobytes: what lies in the folder (a kilobyte either way).
    estimated=$(grep -F "[$uninstall_key] \"EstimatedSize\"=dword:" "$scratch/created.registry" | sed 's/.*=dword://' || true)
    installed_kb=$(find "$program_dir" -type f -printf '%s\n' | awk '{ sum += $1 } END { print int(sum / 1024) }')
    expect "Add/Remove Programs lists the size, ${installed_kb} KB" \
      test -n "$estimated" -a "$(( 16#${estimated:-0} - installed_kb ))" -ge -1 -a "$(( 16#${estimated:-0} - installed_kb ))" -le 1

    for file in "Zel Camera Example.exe" zelcam-ctl.exe; do
      expect "the installed $file carries version information $version" \
        contains "$(versions_of "$program_dir/$file")" "^file-version: $version_re\$"
    done

    # The installed programs against a scripted driver beside them.
    cp "$probe_driver" "$program_dir/zelcamera.dll"
    said=$(wine "$drive_panel" 'C:\Program Files\Zel Camera Example\Zel Camera Example.exe' COM1 2>&1 | tr -d '\r') &&
      status=0 || status=$?
    expect "the installed exe connects on COM1 to the scripted driver" contains "$said" '^status: PROBE$'
    expect "the installed exe ends with its window" test "$status" -eq 0
    shown=$(wine "$program_dir/zelcam-ctl.exe" COM1 show 2>&1 | tr -d '\r') || true
    expect "the installed zelcam-ctl.exe shows that camera" contains "$shown" '^camera +PROBE on COM1 '
    rm "$program_dir/zelcamera.dll"

    # The installation while its panel runs. The installed exe is changed
    # first (bytes after its end, which Windows ignores), so that one that is
    # replaced shows.
    contents() {  # the installation's files with their checksums, and its keys
      (cd "$program_dir" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
      wine reg query "$(sed 's/^HKEY_LOCAL_MACHINE/HKLM/' <<<"$uninstall_key")" /s 2>&1 | tr -d '\r'
    }
    installed_panel=$(sha256sum <"$panel_exe")
    printf 'changed after the installation\n' >>"$panel_exe"
    # An uninstall whose exit code is its own: in place (_?=, the folder
    # unquoted), as a batch file gives it on the command line.
    printf '@"C:\\Program Files\\Zel Camera Example\\Uninstall.exe" /S _?=C:\\Program Files\\Zel Camera Example\r\n@exit /b %%errorlevel%%\r\n' \
      >"$drive_c/uninstall-in-place.bat"
    uninstall_in_place() { wine cmd /c 'C:\uninstall-in-place.bat' >/dev/null 2>&1; }
    expect "the changed panel starts" start_panel
    before=$(contents)
    wine "$setup" /S >/dev/null 2>&1 && status=0 || status=$?
    expect "a silent install over the running panel exits 3" test "$status" -eq 3
    expect "a silent install over the running panel changes nothing" test "$(contents)" = "$before"
    uninstall_in_place && status=0 || status=$?
    expect "a silent uninstall of the running panel exits 3" test "$status" -eq 3
    expect "a silent uninstall of the running panel removes nothing" test "$(contents)" = "$before"
    close_panel
    wine "$setup" /S >/dev/null 2>&1 && status=0 || status=$?
    expect "a silent install once the panel has ended works" test "$status" -eq 0
    expect "a silent install once the panel has ended replaces the exe" \
      test "$(sha256sum <"$panel_exe")" = "$installed_panel"

    # A newer version installed: a silent install of this one keeps it.
    uninstall_reg_key=$(sed 's/^HKEY_LOCAL_MACHINE/HKLM/' <<<"$uninstall_key")
    wine reg add "$uninstall_reg_key" /v DisplayVersion /d 99.0.0.0 /f >/dev/null 2>&1
    printf 'changed after the installation\n' >>"$panel_exe"
    before=$(contents)
    wine "$setup" /S >/dev/null 2>&1 && status=0 || status=$?
    expect "a silent downgrade exits 4" test "$status" -eq 4
    expect "a silent downgrade changes nothing" test "$(contents)" = "$before"
    wine "$setup" /S /ALLOWDOWNGRADE >/dev/null 2>&1 && status=0 || status=$?
    expect "a silent downgrade with /ALLOWDOWNGRADE works" test "$status" -eq 0
    expect "a silent downgrade with /ALLOWDOWNGRADE installs this version" \
      contains "$(contents)" "DisplayVersion +REG_SZ +$version_re\$"
    expect "a silent downgrade with /ALLOWDOWNGRADE replaces the exe" \
      test "$(sha256sum <"$panel_exe")" = "$installed_panel"

    # As a user runs it: it goes on from a copy of itself and returns at
    # once; done when the folder and the uninstall entry are gone.
    wine "$program_dir/Uninstall.exe" /S >/dev/null 2>&1 && status=0 || status=$?
    expect "the uninstaller runs silently (/S)" test "$status" -eq 0
    uninstalled() { [ ! -e "$program_dir" ] && ! wine reg query "$uninstall_reg_key" >/dev/null 2>&1; }
    wait_for uninstalled || true
    snapshot "$scratch/uninstalled"
    left=$(comm -12 "$scratch/created.files" "$scratch/uninstalled.files")
    expect "the uninstall leaves none of the files and shortcuts it created" test -z "$left"
    [ -z "$left" ] || sed 's/^/     left: /' <<<"$left"
    left=$(comm -12 "$scratch/created.registry" "$scratch/uninstalled.registry")
    expect "the uninstall leaves none of the registry keys and values it created" test -z "$left"
    [ -z "$left" ] || sed 's/^/     left: /' <<<"$left"
    taken=$(comm -23 "$scratch/before.files" "$scratch/uninstalled.files")
    expect "the uninstall takes no file that was there before" test -z "$taken"
    [ -z "$taken" ] || sed 's/^/     taken: /' <<<"$taken"

    wine_down
  fi

  # The installer as a user goes through it, in the language of an English
  # Windows and of a Chinese one (Wine's follows the locale). Its pages go
  # into a file as they come (a check may wait for a line while the
  # installer still runs): a file, not a pipe, which a program the
  # installer started would hold open past the installer's end.
  drive_into() {  # drive_into FILE LOCALE OPTION... PROGRAM ARGUMENT...
    local file=$1 locale=$2; shift 2
    LANG=$locale LC_ALL=$locale LOCPATH="$PWD/build-win/locale" wine "$drive_installer" "$@" >"$file" 2>&1 || true
  }
  drive() {  # drive OUT LOCALE OPTION... PROGRAM ARGUMENT...: its pages, printed and kept in OUT
    local out=$1; shift
    drive_into "$out" "$@"
    sed 's/\r$//' "$out"
  }
  license_line=$(sed -n 's/^ \(All rights reserved[^.]*\)\..*/\1/p' packaging/copyright)

  if windows_part english; then
    use_prefix "$scratch/wine-prefix-english"
    said=$(drive "$scratch/english-pages.out" C.UTF-8 --stop-at="Stand-in driver" "$setup")
    expect "the English installer shows the project's licence" contains "$said" "^  text: .*${license_line}"
    expect "the English installer shows no placeholder licence" bash -c '! grep -qi "cpack\|no license provided" <<<"$1"' _ "$said"
    expect "the English installer names the panel in English" \
      contains "$said" "^  item: Zel Camera Example panel = The control panel and zelcam-ctl"
    expect "the English installer names the stand-in in English" \
      contains "$said" "^  item: Stand-in driver = A stand-in for the camera maker's driver"
    expect "the English installer, cancelled, installed nothing" test ! -e "$program_dir"
    wine_down
  fi

  if windows_part pages; then
    use_prefix "$scratch/wine-prefix-pages"
    said=$(drive "$scratch/chinese-pages.out" zh_CN.UTF-8 "$setup")
    expect "the Chinese installer shows the project's licence" contains "$said" "^  text: .*${license_line}"
    expect "the Chinese installer names the panel in Chinese" \
      contains "$said" "^  item: Zel Camera Example 控制面板 = 控制面板，以及在命令行中完成同样操作的 zelcam-ctl。"
    expect "the Chinese installer names the stand-in in Chinese" contains "$said" "^  item: 替身驱动 = 摄像机厂商驱动的替身"
    expect "the finish page offers to run the panel, checked" contains "$said" "^  check: \[x\] 运行 Zel Camera Example"
    expect "the Chinese installer installs" contains "$said" "^exit: 0$"
    # The panel running: asked to close it, Retry once it has ended.
    start_panel
    drive_into "$scratch/retry.out" zh_CN.UTF-8 --answer=retry "$setup" &
    driven=$!
    # Closed once the installer has asked (after its pages: a minute at most).
    # Its box, not any: on a busy machine NSIS's own "verifying" window
    # comes first.
    for _ in $(seq 600); do grep -q '^box: Zel Camera Example ' "$scratch/retry.out" && break; sleep 0.1; done
    close_panel
    wait "$driven" || true
    said=$(sed 's/\r$//' "$scratch/retry.out")
    expect "an install while the panel runs asks to close it" \
      contains "$said" "^box: Zel Camera Example 或 zelcam-ctl.exe 正在从 C:\\\\Program Files\\\\Zel Camera Example 运行。"
    expect "an install while the panel runs goes on after Retry once it has ended" contains "$said" "^exit: 0$"
    start_panel
    said=$(drive "$scratch/uninstall-cancelled.out" C.UTF-8 --answer=cancel "$program_dir/Uninstall.exe" '_?=C:\Program Files\Zel Camera Example')
    expect "an uninstall while the panel runs asks to close it" contains "$said" "^box: Zel Camera Example or zelcam-ctl.exe is running"
    expect "an uninstall cancelled then exits 1 and removes nothing" \
      test "$(grep '^exit:' <<<"$said")" = "exit: 1" -a -f "$panel_exe"
    close_panel
    said=$(drive "$scratch/uninstall.out" C.UTF-8 "$program_dir/Uninstall.exe" '_?=C:\Program Files\Zel Camera Example')
    expect "the interactive uninstall works" contains "$said" "^exit: 0$"
    expect "the interactive uninstall removes the panel" test ! -e "$panel_exe"
    wine_down
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "== Packages: $failures checks failed"
  exit 1
fi
echo "== Packages: every check passed"
