# Sourced by test.sh and run.sh: the normal build, which the tests run in and
# the panel is started from, and the stamp of its last good build.
#   normal_build_configure   configures it, with the tests (test.sh's options)
#   normal_build_changed     whether anything in the tree is newer than the
#                            last good build (or there is none)
#   normal_build_stamped CMD runs CMD, a build; when it succeeds the stamp
#                            takes a time a second before CMD began, so that
#                            a file saved while it ran (even within the
#                            file system's clock tick) still counts as changed
normal_build=build
normal_build_stamp=$normal_build/.built

normal_build_configure() {
  cmake -S . -B "$normal_build" -DZELCAM_SANITIZE=OFF -DZELCAM_BUILD_UI=ON -DZELCAM_BUILD_TESTS=ON \
    >/dev/null
}

normal_build_changed() {
  [ -f "$normal_build_stamp" ] || return 0
  # The repository, the build trees and the packages are not sources.
  [ -n "$(find . \( -path ./.git -o -path './build*' -o -path ./dist \) -prune -o \
            -newer "$normal_build_stamp" -type f -print -quit)" ]
}

normal_build_stamped() {
  local next=$normal_build_stamp.next
  mkdir -p "$normal_build"
  touch -d '1 second ago' "$next"
  "$@" || { local status=$?; rm -f "$next"; return $status; }
  mv "$next" "$normal_build_stamp"
}
