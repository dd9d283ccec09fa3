#!/usr/bin/env bash
# zelcam-ctl's manual page and bash completion where `cmake --install` puts
# them: the page renders without a warning and carries the project's
# version; the completion offers commands, ports, setting names and values.
#   installed_docs_test.sh CMAKE BUILD_DIR VERSION
set -euo pipefail
cmake=$1 build=$2 version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
page=$prefix/share/man/man1/zelcam-ctl.1.gz
completion=$prefix/share/bash-completion/completions/zelcam-ctl
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

[ -f "$page" ] || { echo "FAIL: no manual page at $page" >&2; exit 1; }
[ -f "$completion" ] || { echo "FAIL: no completion at $completion" >&2; exit 1; }

warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man -l warns: $warnings"
rendered=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null)
grep -qF "zelcam-ctl $version" <<<"$rendered" || fail "the page does not carry version $version"
for section in SYNOPSIS COMMANDS OPTIONS "SETTINGS FILE" "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -qx "$section" <<<"$rendered" || fail "the page has no $section section"
done

# What the completion offers for a command line whose last word is being typed.
offers() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _zelcam_ctl
           printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
expect() {
  local want=$1
  shift
  offers "$@" | grep -xF -- "$want" >/dev/null || fail "completion of '$*' does not offer $want (offers: $(offers "$@" | tr '\n' ' '))"
}
expect gain= zelcam-ctl COM1 set g
expect exposure= zelcam-ctl COM1 set gain=5 ''
expect mode=edge zelcam-ctl COM1 set mode=e
expect rate=40 zelcam-ctl COM1 set rate=4
expect COM3 zelcam-ctl ''
expect list zelcam-ctl ''
expect COM2 zelcam-ctl --json ''
expect load zelcam-ctl COM1 ''
expect version zelcam-ctl COM1 get ''
expect --any-type zelcam-ctl --a
[ -z "$(offers zelcam-ctl COM1 get gain '')" ] || fail "get takes one name only"
exit $status
