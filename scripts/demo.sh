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

# Structure formatting with the built-in parser on the headers that describe the simulator's
# memory; the make command (run by Apply in File, H files) preprocesses them into c.lst.
headers="$root/tests/structs/fixtures/include"
make_command="gcc -E -P -I$headers $headers/kernel.h -o c.lst"
"$profile_tool" --file "$demo_dir/ZELVON.INI" set 'portName=\PIPE\DMPFMT' structFlags=0x01 \
    makeOutputFile=c.lst "makeCommand=$make_command"
(cd "$demo_dir" && eval "$make_command")

cd "$demo_dir"
# The help file is found along DPATH, and the shipped macros along PATH, when Zelvon is not
# installed.
export DPATH="$root/resources${DPATH:+:$DPATH}"
export PATH="$root/macros:$PATH"
echo "demo.sh: starting Zelvon in $demo_dir; try the debugger commands help, r and db %1000,"
echo "demo.sh: the structure dump fm 30:2000 TCB and the macro *walk 30:30000 20 0 3"
"$root/build/zelvon"
