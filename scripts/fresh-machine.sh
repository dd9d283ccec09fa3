#!/usr/bin/env bash
# ./test.sh on a fresh Debian 12 machine: a minimal root made with
# mmdebstrap from the mirror this machine's apt already uses, /dev,
# /dev/pts, /proc and /sys mounted in it, the project's committed HEAD
# cloned into /root/project, and `CI=true ./test.sh ARGUMENTS...` run there
# as root. Its logs are kept in build/fresh-machine/; the root is removed
# at the end (--keep leaves it, and says where). Slow (it installs every
# package and builds everything from nothing) and needs root, so it is no
# stage of ./test.sh; run it before calling a change to the loop done.
# More in docs/developing.md.
#   sudo scripts/fresh-machine.sh [--keep] [TEST.SH ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD

keep=false
if [ "${1:-}" = --keep ]; then keep=true; shift; fi
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-machine.sh: needs root (mmdebstrap, mounts, chroot)" >&2
  exit 1
fi
. scripts/ensure-packages.sh
ensure_packages_for fresh-machine

# The Debian archive this machine's apt reads bookworm from: the first URI
# of a one-line source or a deb822 stanza that names the suite.
mirror=$(
  {
    cat /etc/apt/sources.list 2>/dev/null | awk '$1 == "deb" && / bookworm / { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }'
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
           { uris = ""; suites = ""
             for (i = 1; i <= NF; i++) {
               if ($i ~ /^URIs:/) uris = substr($i, 6)
               if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
             }
             if (suites ~ / bookworm /) { split(uris, u, " "); for (j in u) if (u[j] != "") { print u[j]; exit } } }' "$file"
    done
  } | head -n 1
)
if [ -z "$mirror" ]; then
  echo "fresh-machine.sh: no Debian mirror for bookworm in /etc/apt/sources.list or /etc/apt/sources.list.d/*.sources" >&2
  exit 1
fi

root=$(mktemp -d /var/tmp/zelcam-fresh-machine.XXXXXX)
logs=$project/build/fresh-machine
mounted=()
cleanup() {
  set +e
  # Whatever still runs inside the root (a wineserver, an X server) first.
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && kill -9 "${process#/proc/}" 2>/dev/null
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}"; done
  if $keep; then
    echo "fresh-machine.sh: the root is kept in $root"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start=$EPOCHREALTIME
echo "== mmdebstrap bookworm from $mirror into $root"
mmdebstrap --quiet --variant=apt --include=git,ca-certificates bookworm "$root" "$mirror"
for part in dev dev/pts proc sys; do
  mount --bind "/$part" "$root/$part"
  mounted+=("$root/$part")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "== The project's HEAD ($(git rev-parse --short HEAD)) into /root/project"
git clone --quiet --no-local "$project" "$root/root/project"

echo "== CI=true ./test.sh $* (as root, in the fresh root)"
status=0
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM="${TERM:-dumb}" CI=true \
  /bin/bash -c 'cd /root/project && ./test.sh "$@"' test.sh "$@" || status=$?

rm -rf "$logs"
mkdir -p "$logs"
cp -r "$root/root/project/build/logs/." "$logs/" 2>/dev/null || true
elapsed=$(awk -v now="${EPOCHREALTIME/,/.}" -v start="${start/,/.}" 'BEGIN { printf "%.0f", now - start }')
if [ "$status" -eq 0 ]; then
  echo "== The fresh machine passed, in $elapsed s in all (logs: build/fresh-machine/)"
else
  echo "== The fresh machine FAILED (exit status $status), after $elapsed s (logs: build/fresh-machine/)"
fi
exit "$status"
