#!/usr/bin/env bash
# What reaches the keyboard from a preset file, on an X display of its own (Xvfb), against the
# simulated keyboard of the test program: Ctrl+O on a preset whose name holds F7 90 3C 7F (bytes
# that would end the preset's message on the wire and play a note) is refused with the load box
# and changes nothing; Ctrl+O on a later editor's preset (a 38th parameter after the 37, the name
# "LATER EDITOR") loads without a box; File > Send Preset then writes slot 1. The keyboard heard
# that one 182-byte message, every byte between its F0 and its F7 a 7-bit data byte, carrying the
# later preset's name.
#   sysex-data-under-xvfb.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb-session.sh source-path=SCRIPTDIR
source "${here}/xvfb-session.sh"
export SKYLET_KEYBOARD_LOG="${work}/heard" SKYLET_REPLY_WAIT_MS=10000
main_class=SkyletEditorWithKeyboard

# The two files, made from the saved defaults: the name is the first record's 16 bytes, from
# offset 36 (the 12-byte header, the record's 12 bytes and its Variant record's 12).
mkdir -p "${work}/presets"
python3 - "${here}/../data/UI/default-preset.kyp" "${work}/presets" << 'MAKE'
import struct
import sys

defaults = open(sys.argv[1], "rb").read()
assert len(defaults) == 1071
status = bytearray(defaults)
status[36:42] = bytes([0x41, 0x42, 0xF7, 0x90, 0x3C, 0x7F])
open(sys.argv[2] + "/status-bytes-in-name.kyp", "wb").write(status)
later = bytearray(defaults)
later[36:52] = b"LATER EDITOR".ljust(16, b"\0")
later += struct.pack("<6I", 24 + 3, 0, 37, 12 + 3, 1, 14) + bytes([1, 2, 3])
open(sys.argv[2] + "/later-editor.kyp", "wb").write(later)
MAKE

start_program program

# A box of the program's with the caption, told on the display or, on a desktop without the X
# core fonts SDL's box draws with, in the program's error output (the Nth time it is told there);
# a box is answered with a click on its OK.
box_told() {
    local caption=$1 nth=${2:-1}
    [ "$(grep -c "${caption}" "${work}/program.err")" -ge "${nth}" ] && return 0
    local box=
    box=$(shown_box "${caption}") || return 1
    click_in_box "${box}" 1
    gone "${box}" || fail "the box ${caption} did not close"
    # The windows take input again once the program has seen the box's own program end.
    wait_until box_program_ended || fail "the box's program did not end"
}

# The refused file: the load box.
echo "${work}/presets/status-bytes-in-name.kyp" > "${chooser}/answer"
press_keys --window "${window}" ctrl+o
wait_until box_told "Preset File Load" || fail "the preset with status bytes in its name was not refused"
focus_main

# The later editor's file loads (the name the keyboard hears below shows it).
echo "${work}/presets/later-editor.kyp" > "${chooser}/answer"
press_keys --window "${window}" ctrl+o
chooser_done() { [ "$(grep -c . "${chooser}/log")" = "2" ] && [ ! -s "${chooser}/answer" ]; }
wait_until chooser_done || fail "Ctrl+O did not ask the chooser"
settle 1190 595

# File > Send Preset (Shift+Ctrl+S); Down opens the slot list on "Preset 1", Return chooses it;
# SEND (144 + 48, 196 + 14 in the dialog) sends.
press_keys --window "${window}" shift+ctrl+s
dialog=$(find_named "Send Preset To Hardware") || fail "Shift+Ctrl+S opened no send dialog"
keys_reach "${dialog}" 296 210 260 200 20 130
xdotool mousemove 0 0
press_keys Down
press_keys Return
xdotool mousemove --window "${dialog}" 192 210 click 1
sent() {
    ! box_told "Send Preset Error" > /dev/null 2>&1 || fail "SEND reported an error"
    box_told "Send Sucess"
}
wait_until sent || fail "SEND reported no success"
[ "$(grep -c "Preset File Load" "${work}/program.err")" -le 1 ] || fail "the later editor's preset was refused"
# CANCEL ends the dialog.
xdotool mousemove --window "${dialog}" 296 210 click 1
gone "${dialog}" || fail "CANCEL did not close the dialog"

kill "${first}" 2> /dev/null || true
wait_for_file "${SKYLET_KEYBOARD_LOG}" || true
wait "${first}" 2> /dev/null || true
first=
! grep -qE "ERROR: AddressSanitizer|runtime error:" "${work}/program.err" || fail "the sanitizers reported"
[ "$(grep -c . "${SKYLET_KEYBOARD_LOG}")" = "1" ] ||
    fail "the keyboard heard other than one message: $(cat "${SKYLET_KEYBOARD_LOG}")"
python3 - "${SKYLET_KEYBOARD_LOG}" << 'CHECK' || fail "the write is not one message of 7-bit data: $(cat "${SKYLET_KEYBOARD_LOG}")"
import sys

message = [int(byte, 16) for byte in open(sys.argv[1]).read().split()]
assert len(message) == 182, len(message)
assert message[:10] == [0xF0, 0x00, 0x00, 0x0E, 0x52, 0x5E, 0x01, 0x01, 0x2C, 0x00], message[:10]
assert message[-1] == 0xF7
assert all(byte < 0x80 for byte in message[1:-1]), [hex(b) for b in message if b >= 0x80]
assert bytes(message[10:26]) == b"LATER EDITOR".ljust(16, b"\0"), message[10:26]
CHECK
echo "1 passed, 0 failed"
