#!/usr/bin/env bash
# Installs, builds and starts Zelvon against the bundled debugger simulator on \PIPE\DMPFMT.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
bash scripts/build.sh "$root/build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo.sh: no graphical display (DISPLAY is not set); run this from a desktop session" >&2
    exit 1
fi

sim="$root/build/tools/zelvon-sim/zelvon-sim"
profile_tool="$root/build/tools/zelvon-profile/zelvon-profile"
demo_dir="$root/build/demo"
mkdir -p "$demo_dir"

# \PIPE\NAME is a Unix socket in the user's runtime directory.
if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    socket="$XDG_RUNTIME_DIR/DMPFMT"
else
    socket="/tmp/zelvon-$(id -u)/DMPFMT"
fi

"$sim" --pipe DMPFMT &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
    [ -S "$socket" ] && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        echo "demo.sh: the simulator ended before it offered $socket" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -S "$socket" ]; then
    echo "demo.sh: the simulator did not offer $socket" >&2
    exit 1
fi

"$profile_tool" --file "$demo_dir/ZELVON.INI" set 'portName=\PIPE\DMPFMT'

cd "$demo_dir"
# The help file is found along DPATH when Zelvon is not installed.
export DPATH="$root/resources${DPATH:+:$DPATH}"
echo "demo.sh: starting Zelvon in $demo_dir (try the debugger commands help, r and db %1000)"
"$root/build/zelvon"
