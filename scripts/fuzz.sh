#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang into ./build-fuzz and runs each for a
# bounded time on a scratch copy of its seed corpus, so the checkout is never written to.
# Exits non-zero when a target crashes, hangs or fails one of its invariants; the input that
# did it is kept in build-fuzz/crashes/.
#   FUZZ_SECONDS  time per target (default 20)
#   FUZZ_RUNS     inputs per target at most (default 2000000)
#   FUZZ_JOBS     targets run at once (default: the number of cores)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-20}"
runs="${FUZZ_RUNS:-2000000}"

targets=()
for src in "$root"/tests/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz.sh: no fuzz targets in tests/fuzz" >&2
    exit 1
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELVON_FUZZ=ON -DZELVON_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# The profile target saves a profile per input, and the store syncs every save to disk:
# on a memory file system that costs nothing.
scratch_base="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch_base=/dev/shm
fi
work="$(mktemp -d "$scratch_base/zelvon-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/artifacts"
export TMPDIR="$work/tmp"

# Undefined behaviour and leaks count as failures, as in the sanitizer tests.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# Each target is one process on one core: they run side by side, as many at once as there are
# cores, each for its own full time.
run_target() {
    local t="$1" corpus="$work/corpus/$1" log="$work/$1.log"
    mkdir -p "$corpus"
    if [ -d "$root/tests/fuzz/corpus/$t" ]; then
        cp "$root/tests/fuzz/corpus/$t"/* "$corpus"/
    fi
    # The fuzzer's working and temporary directories are its own: a target that changes
    # directory or makes files leaves nothing in the caller's, nor meets another target's.
    mkdir -p "$work/run/$t" "$work/tmp/$t"
    if (cd "$work/run/$t" && TMPDIR="$work/tmp/$t" "$build/tests/fuzz/$t" -max_total_time="$seconds" -runs="$runs" \
        -timeout=30 -artifact_prefix="$work/artifacts/$t-" "$corpus" >"$log" 2>&1); then
        echo 0 >"$work/$t.status"
    else
        echo 1 >"$work/$t.status"
    fi
}

jobs="${FUZZ_JOBS:-$(nproc)}"
for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    run_target "$t" &
done
wait

status=0
for t in "${targets[@]}"; do
    log="$work/$t.log"
    if [ "$(cat "$work/$t.status" 2>/dev/null)" = 0 ]; then
        echo "fuzz.sh: $t: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 || true)"
    else
        status=1
        echo "fuzz.sh: $t FAILED; the end of its log:" >&2
        tail -n 60 "$log" >&2
        mkdir -p "$build/crashes"
        cp "$work/artifacts/$t-"* "$build/crashes/" 2>/dev/null || true
        echo "fuzz.sh: failing inputs of $t are in $build/crashes/ (rerun: $build/tests/fuzz/$t FILE)" >&2
    fi
done

if [ "$status" -ne 0 ]; then
    echo "fuzz.sh: some fuzz targets failed" >&2
fi
exit "$status"
