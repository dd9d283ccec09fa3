# Sourced by run.sh and test.sh: installs the Debian packages named, when any
# is missing. As root it runs apt-get; otherwise it prints the exact line to
# run and stops.
ensure_packages() {
  local missing=()
  local package status
  # One dpkg-query for all of them.
  declare -A installed=()
  while read -r package status; do
    [ "$status" = "installed" ] && installed[$package]=1
  done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null || true)
  for package in "$@"; do
    [ -n "${installed[${package%%:*}]:-}" ] || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "These packages are missing. Install them, then run this again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# What every build needs: the compiler, CMake, GoogleTest, Qt 6 Widgets and
# a Song-style CJK font for the window's Chinese texts.
BUILD_PACKAGES=(g++ make cmake pkg-config googletest libgtest-dev libgmock-dev
                qt6-base-dev libgl-dev fonts-arphic-uming)

# wine32 is an i386 package: the architecture is added when missing (as
# root; otherwise the line to run is printed, with the caller's hint if it
# gives one, and the caller stops).
ensure_i386_architecture() {
  dpkg --print-foreign-architectures | grep -qx i386 && return 0
  if [ "$(id -u)" -eq 0 ]; then
    dpkg --add-architecture i386
    apt-get update -qq
  else
    echo "32-bit Wine is needed. Run this, then run this script again:" >&2
    echo "  sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install -y wine wine32" >&2
    [ $# -eq 0 ] || echo "$1" >&2
    exit 1
  fi
}
