#!/usr/bin/env bash
# Installs, builds and runs every test: all labels in ./build (the package label builds the
# Debian package and uses it installed), the link, e2e and package tests again as an
# unprivileged user, then the unit and integration labels again in an
# AddressSanitizer/UndefinedBehaviorSanitizer build and in a ThreadSanitizer build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

# Undefined behaviour fails the test instead of only printing a line, apart from the faults the
# fault-guard tests raise on purpose; caches that system libraries never free are not counted
# as our leaks. The build needs these too, since test discovery runs the test executables.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:suppressions=$root/scripts/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

bash scripts/install-deps.sh
bash scripts/build.sh "$root/build"
bash scripts/build.sh "$root/build-sanitize" -DZELVON_SANITIZE=ON
bash scripts/build.sh "$root/build-tsan" -DZELVON_TSAN=ON

# The print tests need a real CUPS daemon of their own with file-backed queues. It is the one
# the tests are configured for (tests/CMakeLists.txt: a directory under /tmp named after the
# build directory, reached through its socket only); the ctest fixture print_server finds it
# running and leaves it to this script, which stops it at the end.
print_server_dir() {
    cmake -L -N "$root/build" 2>/dev/null | sed -n 's/^ZELVON_PRINT_SERVER_DIR:STRING=//p'
}
start_print_server() {
    local dir
    dir="$(print_server_dir)"
    if [ -z "$dir" ]; then
        echo "test.sh: the build does not name its print server directory" >&2
        return 1
    fi
    bash scripts/print-server.sh start "$dir" test.sh
    trap 'bash scripts/print-server.sh stop "'"$dir"'" test.sh' EXIT
}

if ctest --test-dir "$root/build" -N -L '^print$' | grep -q 'Total Tests: [1-9]'; then
    start_print_server
fi

status=0
# A hung test fails after this many seconds instead of holding up the whole run; tests that
# declare their own time-out (the end-to-end ones) keep it.
per_test_timeout=300
# e2e tests start their own Xvfb per test, so no DISPLAY is needed here.
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j"$jobs" \
    --timeout "$per_test_timeout" || status=1
# The link and end-to-end tests once more as a user who is not root (CI runs as root, where a
# terminal's exclusive mode and file permissions do not apply).
bash scripts/test-unprivileged.sh "$root/build" || status=1
ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j"$jobs" \
    --timeout "$per_test_timeout" -L 'unit|integration' || status=1
# The tests that raise a fault on purpose end a handler from inside a signal, which
# ThreadSanitizer's own signal handling cannot follow; they run in the two builds above.
ctest --test-dir "$root/build-tsan" --output-on-failure --no-tests=error -j"$jobs" \
    --timeout "$per_test_timeout" -L 'unit|integration' -E '^FaultGuard\.|^Engine\.Faults|\.AFault' ||
    status=1
# The fuzz targets, each for a bounded time on its seed corpus.
bash scripts/fuzz.sh || status=1

if [ "$status" -ne 0 ]; then
    echo "test.sh: some tests failed" >&2
fi
exit "$status"
