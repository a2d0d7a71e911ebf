#!/usr/bin/env bash
# Input to pixels, side by side in one run on an Xvfb of its own: the program's tab switch (clicks
# on the PADS and FADERS tab buttons in turn, from the X server's input to the changed button on
# the screen) beside a key press in a bare SDL2 + Cairo window (a letter typed at its label's end),
# both measured by InputToPixels through the XTEST extension; prints each one's median and 95th
# percentile and the ratio of the medians.
#   input-to-pixels-under-xvfb.sh PROGRAM BARE-WINDOW WATCHER MEASURER [COUNT]
# WATCHER is WaitForPaintedWindow, MEASURER InputToPixels, both built beside the programs.
set -euo pipefail
program=$1
bare=$2
watcher=$3
measurer=$4
count=${5:-40}
name=input-to-pixels-under-xvfb.sh
# shellcheck source=../xvfb-display.sh source-path=SCRIPTDIR
source "$(dirname "$0")/../xvfb-display.sh"

# Starts a window, waits for its first painted frame and lets the start settle.
#   start CLASS COMMAND
start() {
    local class=$1
    shift
    "$@" > /dev/null 2>&1 &
    current=$!
    "${watcher}" "${class}" 20000 || { echo "input-to-pixels-under-xvfb.sh: ${class} showed no painted frame" >&2; exit 1; }
    sleep 1
}
stop() {
    kill -TERM "${current}" 2> /dev/null || true
    wait "${current}" 2> /dev/null || true
    current=
}

# The tab buttons FADERS and PADS of the program's window (PADS is shown first).
start SkyletPresetEditor "${program}"
"${measurer}" SkyletPresetEditor click 305 78 110 78 "${count}" > "${work}/tabs"
stop
# The end of the bare window's label, where the letter comes and goes.
start BareCairoWindow "${bare}"
"${measurer}" BareCairoWindow key 160 26 "${count}" > "${work}/keys"
stop

tabs=$(tail -1 "${work}/tabs")
keys=$(tail -1 "${work}/keys")
echo "Tab switch (click to pixels): ${tabs}"
echo "Key press in a bare SDL window (key to pixels): ${keys}"
awk -v t="${tabs}" -v k="${keys}" 'BEGIN {
    split(t, a, " "); split(k, b, " ")
    printf "Tab switch / bare key press, medians: %.2f\n", a[2] / b[2]
}'
