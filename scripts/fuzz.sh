#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (-fsanitize=fuzzer,address,undefined) in
# build-fuzz/ and runs each for SECONDS (default 60), one after another.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      (make fuzz FUZZ_TIME=600 FUZZ_TARGETS="xml ini")
# Each target's corpus grows in build-fuzz/corpus/<target> (seeded from its seed list);
# a finding is written to build-fuzz/artifacts/<target>/ and the log to build-fuzz/logs/.
# Store a minimised finding in fuzz/crashes/<target>/ once it is fixed: the normal build's
# replay test (ctest -L fuzz) runs it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
shift || true
BUILD="${FUZZ_BUILD:-build-fuzz}"
JOBS="${JOBS:-4}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKS_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" -j "$JOBS"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$BUILD"/fuzz/*.seeds; do targets+=("$(basename "$f" .seeds)"); done
fi
mkdir -p "$BUILD/logs"
status=0
for t in "${targets[@]}"; do
  corpus="$BUILD/corpus/$t"
  artifacts="$BUILD/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  while IFS= read -r seed; do
    [ -n "$seed" ] && cp -n "$seed" "$corpus/$(echo "$seed" | md5sum | cut -c1-12)_$(basename "$seed")"
  done < "$BUILD/fuzz/$t.seeds"
  echo "fuzz_$t: ${SECONDS_EACH}s, log $BUILD/logs/$t.log"
  # stderr of the target (the game's debug lines) is closed; libFuzzer and the sanitizers
  # keep their own copy of it for their reports.
  if ! UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
      LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
      "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=2 -artifact_prefix="$artifacts/" "$corpus" >"$BUILD/logs/$t.log" 2>&1; then
    echo "fuzz_$t: FOUND something, see $BUILD/logs/$t.log and $artifacts/"
    status=1
  fi
done
exit $status
