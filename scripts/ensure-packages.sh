# Sourced by the scripts that build or test: installs the Debian packages of
# the purposes named (scripts/system-packages.txt) when any is missing. As
# root it runs apt-get; otherwise it prints the exact line to run and stops.
#   ensure_packages_for PURPOSE...   the packages of those purposes
#   require_packages_for PURPOSE...  only checks, and stops with the line
#                                    that installs what is missing (for
#                                    the scripts that test.sh's stages
#                                    run, which must not install)
#   system_packages PURPOSE...       prints them, one a line
# The "windows" purpose needs the i386 architecture (wine32), which is added
# first when missing.
system_packages_file="$(dirname "${BASH_SOURCE[0]}")/system-packages.txt"

system_packages() {
  local purpose found
  for purpose in "$@"; do
    found=$(awk -v want="$purpose" '!/^#/ && $1 == want { for (i = 2; i <= NF; i++) print $i; n++ }
                                     END { exit n ? 0 : 1 }' "$system_packages_file") || {
      echo "ensure-packages: no purpose \"$purpose\" in $system_packages_file" >&2
      return 2
    }
    echo "$found"
  done
}

# Sets missing_packages to those of the purposes that are not installed.
find_missing_packages() {
  local packages package status
  packages=$(system_packages "$@") || exit 2
  missing_packages=()
  # One dpkg-query for all of them.
  declare -A installed=()
  while read -r package status; do
    [ "$status" = "installed" ] && installed[$package]=1
  done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' $packages 2>/dev/null || true)
  for package in $packages; do
    [ -n "${installed[${package%%:*}]:-}" ] || missing_packages+=("$package")
  done
}

require_packages_for() {
  find_missing_packages "$@"
  [ ${#missing_packages[@]} -eq 0 ] && return 0
  echo "These packages are missing (./test.sh installs them):" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing_packages[*]}" >&2
  exit 1
}

ensure_packages_for() {
  local purpose missing
  for purpose in "$@"; do
    [ "$purpose" = windows ] && ensure_i386_architecture
  done
  find_missing_packages "$@"
  missing=("${missing_packages[@]}")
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

# wine32 is an i386 package: the architecture is added when missing (as
# root; otherwise the line to run is printed and the caller stops).
ensure_i386_architecture() {
  dpkg --print-foreign-architectures | grep -qx i386 && return 0
  if [ "$(id -u)" -eq 0 ]; then
    dpkg --add-architecture i386
    apt-get update -qq
  else
    echo "32-bit Wine is needed. Run this, then run this script again:" >&2
    echo "  sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
    exit 1
  fi
}
