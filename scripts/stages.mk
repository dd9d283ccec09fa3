# The stages of ./test.sh. Make runs each stage once the stages it needs
# have passed, side by side up to its job count, goes on with the others
# when one fails (-k), and shares its job server with the CMake builds in
# the stages (the recipes marked +), so that all the builds together run
# as many compiles as there are processors. Each stage runs through
# scripts/stage.sh: its log in build/logs/STAGE.log, a line when it ends.
#
#   make -f scripts/stages.mk -j"$(nproc)" -k --output-sync=target [STAGE...]
#
# ./test.sh installs the packages first and prints a summary after; it
# sets NATIVE_ONLY (leave out Windows and Wine), FUZZ_SECONDS and TREE_HASH
# (scripts/tree-state.sh). Building stages run at the lowest priority, so
# that the deadline tests beside them keep the machine. More in
# docs/developing.md.
SHELL := bash
.SHELLFLAGS := -eu -o pipefail -c
.DEFAULT_GOAL := all
stage := scripts/stage.sh
build := nice -n 19
NATIVE_ONLY ?=
FUZZ_SECONDS ?= 0
test_jobs := $(shell nproc 2>/dev/null || echo 2)
ctest = ctest --preset $(1) --parallel $(test_jobs)

linux_stages := asan-build asan-tests fuzz build tests deb-packages deb-tests packages-checked
windows_stages := wine-prefix win-tools win-build win-tests win-packages winpkg-tests winpkg-pages winpkg-english
stages := $(linux_stages) $(if $(NATIVE_ONLY),,$(windows_stages))
.PHONY: all list $(linux_stages) $(windows_stages)
all: $(stages)
# For the summary: the stages of this run, in order.
list:
	@echo $(stages)

# build-asan/: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-build:
	+@$(stage) $@ bash -c 'cmake --preset asan >/dev/null && $(build) cmake --build --preset asan'
asan-tests: asan-build
	@$(stage) $@ scripts/ctest-stage.sh asan

# build-fuzz/: the libFuzzer targets (clang), each a test that replays its
# corpus, then fuzzes FUZZ_SECONDS.
fuzz:
	+@$(stage) $@ scripts/fuzz-stage.sh $(FUZZ_SECONDS)

# build/: the normal build, which ./run.sh starts the panel from.
build:
	+@$(stage) $@ bash -c '. scripts/normal-build.sh && normal_build_configure && normal_build_stamped $(build) cmake --build --preset default'
tests: build
	@$(stage) $@ scripts/ctest-stage.sh default

# build-win/: 32-bit Windows (mingw-w64), the Win32 window among it, and its
# tests under Wine on a virtual display. win-tools builds first what the
# package checks take from it, so that they need not wait for the rest; the
# Wine prefix is booted meanwhile (scripts/wine-env.sh).
wine-prefix:
	@$(stage) $@ bash -c '. scripts/wine-env.sh && wine_boot_template'
win-tools:
	+@$(stage) $@ bash -c 'cmake --preset windows >/dev/null && $(build) cmake --build --preset windows --target drive-panel drive-installer print-version-info probe_search'
win-build: win-tools
	+@$(stage) $@ $(build) cmake --build --preset windows
# The suite under Wine takes longest (its windows one at a time on the one
# display): skipped, as the packages are, while the tree's content is that
# of its last pass.
win_tests_stamp := build/.win-tests-passed
win-tests: win-build build
	@$(stage) $@ bash -c '. scripts/tree-state.sh && stamp_matches $(win_tests_stamp) && \
	  echo "unchanged since their last pass" | tee "$$STAGE_NOTE" || \
	  { scripts/virtual-display.sh scripts/windows-tests.sh && stamp_write $(win_tests_stamp); }'

# dist/: the packages (./package.sh), the Debian and the Windows ones built
# side by side and each checked end to end (scripts/package-tests.sh: the
# Windows installer's silent runs and its pages side by side, each in a
# Wine prefix of its own); all of them are skipped when the tree's content is that of their last pass
# together (packages-checked).
packages_stamp := build/.packages-checked
unchanged = . scripts/tree-state.sh && stamp_matches $(packages_stamp) && \
  echo "unchanged since their last check" | tee "$$STAGE_NOTE"
deb-packages:
	+@$(stage) $@ bash -c '$(unchanged) || $(build) ./package.sh --linux-only'
deb-tests: deb-packages
	@$(stage) $@ bash -c '$(unchanged) || scripts/virtual-display.sh scripts/package-tests.sh --linux-only'
win-packages:
	+@$(stage) $@ bash -c '$(unchanged) || ZELCAM_WINE_PREFIX=$$PWD/build/wine-prefix-package $(build) scripts/virtual-display.sh ./package.sh --windows-only'
winpkg-tests: win-packages win-tools
	@$(stage) $@ bash -c '$(unchanged) || scripts/virtual-display.sh scripts/package-tests.sh --windows-part=silent'
winpkg-pages: win-packages win-tools
	@$(stage) $@ bash -c '$(unchanged) || scripts/virtual-display.sh scripts/package-tests.sh --windows-part=pages'
winpkg-english: win-packages win-tools
	@$(stage) $@ bash -c '$(unchanged) || scripts/virtual-display.sh scripts/package-tests.sh --windows-part=english'
packages-checked: deb-tests $(if $(NATIVE_ONLY),,winpkg-tests winpkg-pages winpkg-english)
	@$(stage) $@ bash -c '. scripts/tree-state.sh && stamp_write $(packages_stamp)'
