# Sourced by run.sh and test.sh's stages: the normal build (build/, the
# preset "default"), which the tests run in and the panel is started from,
# and the content of the tree its last good build was built from.
#   normal_build_configure   configures it
#   normal_build_changed     whether the tree's content differs from that
#                            of the last good build (or there is none)
#   normal_build_stamped CMD runs CMD, a build; when it succeeds, the stamp
#                            takes the tree's content as it was before CMD
#                            began, so that a file saved while it ran still
#                            counts as changed
. "$(dirname "${BASH_SOURCE[0]}")/tree-state.sh"
normal_build=build
normal_build_stamp=$normal_build/.built

normal_build_configure() {
  cmake --preset default >/dev/null
}

normal_build_changed() {
  ! stamp_matches "$tree_state_root/$normal_build_stamp"
}

normal_build_stamped() {
  local hash=${TREE_HASH:-$(tree_hash)}
  "$@" || return $?
  TREE_HASH=$hash stamp_write "$tree_state_root/$normal_build_stamp"
}
