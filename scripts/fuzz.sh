#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang into ./build-fuzz and runs each for a
# bounded time on a scratch copy of its seed corpus, so the checkout is never written to.
# Exits non-zero when a target crashes, hangs or fails one of its invariants; the input that
# did it is kept in build-fuzz/crashes/.
#   FUZZ_SECONDS  time per target (default 20)
#   FUZZ_RUNS     inputs per target at most (default 2000000)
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

status=0
for t in "${targets[@]}"; do
    corpus="$work/corpus/$t"
    mkdir -p "$corpus"
    if [ -d "$root/tests/fuzz/corpus/$t" ]; then
        cp "$root/tests/fuzz/corpus/$t"/* "$corpus"/
    fi
    log="$work/$t.log"
    # The fuzzer's working directory is the scratch one: a target that changes directory
    # then leaves nothing in the caller's.
    if (cd "$work" && "$build/tests/fuzz/$t" -max_total_time="$seconds" -runs="$runs" \
        -timeout=30 -artifact_prefix="$work/artifacts/$t-" "$corpus" >"$log" 2>&1); then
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
