#!/usr/bin/env bash
# Installs, builds and runs every test: all labels in ./build, the link and e2e tests again as
# an unprivileged user, then the unit and integration labels again in a sanitizer build.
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

bash scripts/install-deps.sh
bash scripts/build.sh "$root/build"
bash scripts/build.sh "$root/build-sanitize" -DZELVON_SANITIZE=ON

# The print tests need a real CUPS daemon of their own with a file-backed queue. Nothing
# carries the print label yet; whoever adds the first print test fills this in, so a print
# test can never run (or pass) against a missing or system-wide spooler.
start_print_server() {
    echo "test.sh: tests labelled 'print' exist, but no private cupsd is set up here" >&2
    return 1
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
# The fuzz targets, each for a bounded time on its seed corpus.
bash scripts/fuzz.sh || status=1

if [ "$status" -ne 0 ]; then
    echo "test.sh: some tests failed" >&2
fi
exit "$status"
