#!/usr/bin/env bash
# The fuzz stage of ./test.sh (scripts/stages.mk): build-fuzz/ (the preset
# "fuzz", clang), each libFuzzer target a test that replays its corpus and
# then fuzzes SECONDS (0: replay only). Without clang and its fuzzer
# runtime it cannot run: exit 77, which the summary counts as skipped.
#   scripts/fuzz-stage.sh SECONDS
set -euo pipefail
seconds=$1
note=${STAGE_NOTE:-/dev/null}
if ! command -v clang++ >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null; then
  echo "no clang with its fuzzer runtime (scripts/system-packages.txt, \"fuzz\")" | tee "$note"
  exit 77
fi
cmake --preset fuzz -DZELCAM_FUZZ_SECONDS="$seconds" >/dev/null
nice -n 19 cmake --build --preset fuzz
# The targets fuzz side by side, one processor each.
ctest --preset fuzz --parallel 2
if [ "$seconds" -gt 0 ]; then
  echo "fuzzed $seconds s a target" >"$note"
else
  echo "corpus replayed (./test.sh --fuzz-time=SECONDS fuzzes)" >"$note"
fi
