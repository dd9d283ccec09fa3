#!/usr/bin/env bash
# zelcam-ctl's manual page and bash completion where `cmake --install` puts
# them: the page renders without a warning and carries the project's
# version; the completion offers commands, ports, setting names and values
# in an interactive bash.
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

# The completion in a real bash, on a pseudo-terminal, with Tab pressed.
/usr/bin/python3 "$(dirname "$0")/completion_test.py" "$completion" || fail "the completion in a real bash"
exit $status
