#!/usr/bin/env bash
# Configures and builds Zelvon, its tools and its tests into ./build (or the directory given).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build}"
shift $(( $# > 0 ? 1 : 0 ))

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" -j"$(nproc)"
