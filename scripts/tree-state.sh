# Sourced by test.sh, run.sh and the stages: what the source tree holds, as
# one hash of its content, so that a step that passed on the same content
# can be skipped, whatever the files' times say (a fresh clone's files are
# all new).
#   tree_hash           prints the hash of the tracked files as they stand
#                       (index, uncommitted changes) and of the untracked
#                       files that are not ignored; nothing when the tree
#                       is no git checkout
#   stamp_matches FILE  whether FILE holds $TREE_HASH (or, unset, the hash
#                       now)
#   stamp_write FILE    writes $TREE_HASH (or the hash now) into FILE
tree_state_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

tree_hash() {
  # Outside a checkout there is nothing to compare: nothing is printed.
  git -C "$tree_state_root" rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
  (
    cd "$tree_state_root" &&
      git ls-files -s &&
      git diff HEAD --binary &&
      git ls-files -o --exclude-standard -z | xargs -0 -r sha1sum --
  ) | sha1sum | cut -d' ' -f1
}

stamp_matches() {
  local want=${TREE_HASH:-$(tree_hash)}
  [ -n "$want" ] && [ -f "$1" ] && [ "$(cat "$1")" = "$want" ]
}

stamp_write() {
  local hash=${TREE_HASH:-$(tree_hash)}
  [ -n "$hash" ] || return 0
  mkdir -p "$(dirname "$1")"
  echo "$hash" >"$1.next" && mv "$1.next" "$1"
}
