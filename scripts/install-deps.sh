#!/usr/bin/env bash
# Installs the Debian packages that building Zelvon, its demo and all of its tests need.
set -euo pipefail

packages=(
    # build
    build-essential cmake g++ qt6-base-dev libgl-dev libgtest-dev libgmock-dev
    # REXX macros
    libregina3-dev regina-rexx
    # a real shell on a serial console for the macro tests: Debian's kernel under QEMU with a
    # busybox initramfs built at test time
    qemu-system-x86 busybox-static linux-image-cloud-amd64
    # the initramfs-prompt test boots that kernel with Debian's own initramfs
    initramfs-tools
    # telnet links are tested against a real console server, ser2net, serving a
    # pseudo-terminal, with strace showing what it asks of the line
    ser2net strace
    # end-to-end tests: a virtual X server, a window manager, input and screenshots
    python3 xvfb xdotool openbox imagemagick x11-utils xterm fonts-dejavu-core xclip
    # the display draws a character its font lacks from a fallback font: CJK text from this one
    fonts-wqy-microhei
    # the status line's text is read from the screen by OCR
    tesseract-ocr tesseract-ocr-eng
    # the dialog text tests also try a condensed face, whose texts are wide for their size
    fonts-dejavu-extra
    # printing submits through libcups; the print tests run a private CUPS daemon, list its
    # jobs with ipptool and read the PDF its queues write with pdftotext
    libcups2-dev cups cups-client cups-bsd cups-ipp-utils poppler-utils
    # fuzz targets (libFuzzer)
    clang libclang-rt-14-dev
    # zelvon-layout reads DWARF with libdw; its benchmark runs pahole beside it
    libdw-dev dwarves
    # the echo latency benchmark: an X client pressing keys with XTest and seeing paints
    # through the Damage extension
    pkg-config libx11-dev libxtst-dev libxdamage-dev
    # the dump dialect tests read a program stopped under gdb
    gdb
    # the list walk's test against a real kdb builds a small kernel from Debian's source
    linux-source-6.1 bc bison flex libelf-dev xz-utils
    # the Unicode data files the table of character widths is generated from (and checked
    # against by a test)
    unicode-data
    # the Debian package (scripts/package.sh) and its test: the package build, lintian, the
    # desktop entry's and AppStream data's validators, and the manual pages' check
    debhelper dpkg-dev lintian desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
    # dpkg -s alone also succeeds for packages that were removed but not purged.
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages already installed"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
