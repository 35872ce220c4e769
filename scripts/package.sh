#!/usr/bin/env bash
# Builds the Debian package zelvon_VERSION_ARCH.deb from a scratch copy of this source tree
# (the checkout is left as it is), then checks it with lintian: an error fails the build, the
# warnings are listed.
#
#   package.sh [--output DIR] [--jobs N]
#     --output DIR  where the package goes, with its .changes, .buildinfo, source package and
#                   debug symbols (default ./build-package)
#     --jobs N      parallel compile jobs (default: the number of processors)
#
# The tests are not run during the package build; scripts/test.sh runs them, the package's
# own (label package) included. Install the result with
#   sudo apt install ./build-package/zelvon_VERSION_ARCH.deb
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-package"
jobs="$(nproc)"
while [ $# -gt 0 ]; do
    case "$1" in
    --output) out="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *)
        echo "usage: package.sh [--output DIR] [--jobs N]" >&2
        exit 2
        ;;
    esac
done

for tool in dpkg-buildpackage dh lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "package.sh: $tool is not installed (run scripts/install-deps.sh)" >&2
        exit 1
    fi
done

version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
project_version="$(sed -n 's/^project(zelvon VERSION \([^ )]*\).*/\1/p' "$root/CMakeLists.txt")"
if [ "$version" != "$project_version" ]; then
    echo "package.sh: debian/changelog is at $version but CMakeLists.txt at $project_version;" \
        "add a changelog entry for $project_version" >&2
    exit 1
fi
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/zelvon-package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
src="$scratch/zelvon-$version"
mkdir "$src"
# The files of the checkout as they are now, edits not yet committed included, without build
# trees or anything else git ignores; a tree that is no git checkout is copied without its
# build folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
        (cd "$root" && while IFS= read -r -d '' f; do
            [ -e "$f" ] && printf '%s\0' "$f"
        done) |
        tar -C "$root" --null -T - -cf - | tar -C "$src" -xf -
else
    tar -C "$root" --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . |
        tar -C "$src" -xf -
fi

echo "package.sh: building zelvon $version for $arch in $src"
(cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc) \
    >"$scratch/build.log" 2>&1 || {
    tail -n 60 "$scratch/build.log" >&2
    echo "package.sh: the package build failed (the end of its log is above)" >&2
    exit 1
}

mkdir -p "$out"
rm -f "$out"/zelvon_* "$out"/zelvon-dbgsym_*
find "$scratch" -maxdepth 1 -type f -name 'zelvon*' -exec mv -t "$out" {} +
cp "$scratch/build.log" "$out/zelvon_${version}_${arch}.build"
deb="$out/zelvon_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
    echo "package.sh: the build made no $deb" >&2
    exit 1
fi

# Errors fail; warnings and the rest are shown. lintian warns when run as root, which CI does.
status=0
lintian --fail-on error --tag-display-limit 0 "$out/zelvon_${version}_${arch}.changes" \
    >"$out/lintian.txt" 2>&1 || status=$?
sed 's/^/package.sh: lintian: /' "$out/lintian.txt"
if [ "$status" -ne 0 ]; then
    echo "package.sh: lintian found errors (above)" >&2
    exit 1
fi
echo "package.sh: $deb"
