#!/usr/bin/env bash
# Runs the link, end-to-end and installed-package tests again as an unprivileged user. CI runs
# as root, for whom a terminal's exclusive mode and file permissions mean nothing; a normal user
# meets both.
#
#   test-unprivileged.sh [BUILD_DIR]   (as root; the user is "nobody" unless ZELVON_TEST_USER)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
user="${ZELVON_TEST_USER:-nobody}"

if [ "$(id -u)" -ne 0 ]; then
    echo "test-unprivileged: already running as $(id -un); the normal run covers it" >&2
    exit 0
fi
uid="$(id -u "$user")"
gid="$(id -g "$user")"

# The user reads the source and build trees and writes only below a scratch directory of its
# own: its home, temporary files and the e2e artifacts.
scratch="$(mktemp -d /tmp/zelvon-unprivileged.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
chown "$uid:$gid" "$scratch"
chmod 0700 "$scratch"
for dir in "$root" "$build"; do
    if ! setpriv --reuid="$uid" --regid="$gid" --clear-groups test -r "$dir" -a -x "$dir"; then
        echo "test-unprivileged: $user cannot read $dir" >&2
        exit 1
    fi
done
# Xvfb as that user needs the shared socket directory that root's runs may have made.
mkdir -p /tmp/.X11-unix
chmod 1777 /tmp/.X11-unix

as_user() {
    setpriv --reuid="$uid" --regid="$gid" --clear-groups \
        env -u XDG_RUNTIME_DIR HOME="$scratch" TMPDIR="$scratch" \
        ZELVON_E2E_ARTIFACTS="$scratch/e2e-artifacts" QT_QPA_PLATFORM=offscreen \
        timeout 300 "$@"
}

status=0
for exe in "$build"/tests/link_tests "$build"/tests/link_itests; do
    echo "test-unprivileged: $(basename "$exe") as $user"
    as_user "$exe" --gtest_brief=1 || status=1
done
# Each end-to-end test has an X server, a program and a simulator of its own: a few run side
# by side (ZELVON_E2E_JOBS, 3 unless set), each printed whole once it ends.
e2e_jobs="${ZELVON_E2E_JOBS:-3}"
logs="$(mktemp -d)"
trap 'rm -rf "$scratch" "$logs"' EXIT
run_e2e() {
    local t="$1" name
    name="$(basename "$t" .py)"
    if as_user python3 "$t" --build "$build" >"$logs/$name.log" 2>&1; then
        echo 0 >"$logs/$name.status"
    else
        echo 1 >"$logs/$name.status"
    fi
}
for t in "$root"/tests/e2e/test_*.py; do
    while [ "$(jobs -rp | wc -l)" -ge "$e2e_jobs" ]; do
        wait -n || true
    done
    run_e2e "$t" &
done
wait
for t in "$root"/tests/e2e/test_*.py; do
    name="$(basename "$t" .py)"
    echo "test-unprivileged: $name.py as $user"
    cat "$logs/$name.log"
    [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ] || status=1
done
# The package that the package label built, as that user installs it: unpacked into a scratch
# root, since only root may install it with dpkg. Its cmake --install case stays out: the
# install writes its manifest into the build tree, which the user may not write.
if compgen -G "$build/package/zelvon_*.deb" >/dev/null; then
    echo "test-unprivileged: test_package.py as $user"
    as_user python3 "$root/tests/package/test_package.py" --build "$build" \
        --packages "$build/package" --cases contents,validators,manuals,installed_package ||
        status=1
else
    echo "test-unprivileged: no package in $build/package (label package not run); its" \
        "test as $user is left out"
fi
if [ "$status" -ne 0 ]; then
    echo "test-unprivileged: some tests failed as $user" >&2
fi
exit "$status"
