#!/usr/bin/env bash
# A send to a keyboard that never takes the message, on an X display of its own (Xvfb), as a person
# would meet it: File > Send Preset opens the dialog and SEND sends. The send waits for the
# message's time on the wire and a margin (stretched to 8 s here), and meanwhile the program's loop
# goes on: a timer of the test program renames the preset every 300 ms and the main window shows
# each new name while the send waits. The send then fails with the MIDI error box, never reported
# as sent, and the keyboard played nothing. Dumps of the main window during the wait are kept in
# OUTDIR.
#   send-wait-under-xvfb.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "${out}"
# shellcheck source=xvfb-session.sh source-path=SCRIPTDIR
source "${here}/xvfb-session.sh"
export SKYLET_KEYBOARD_LOG="${work}/heard" SKYLET_KEYBOARD_STALLS=1 SKYLET_SEND_MARGIN_MS=8000
export SKYLET_NAME_TICK_MS=300
main_class=SkyletEditorWithKeyboard
start_program program

# File > Send Preset (the menu bar's "File" at 36,29 of the window, the item the row above Retrieve
# Preset); the dialog's slot box has the focus.
xdotool mousemove --window "${window}" 36 29 click 1
dump_until "${work}/file-menu.xwd" 2F333A "the File menu open" 150 60
xwd -root -silent > "${out}/file-menu-open.xwd"
xdotool mousemove --window "${window}" 91 84 click 1
dialog=$(find_named "Send Preset To Hardware") || fail "File > Send Preset opened no send dialog"
keys_reach "${dialog}" 296 210 260 200 20 130
# SEND: 144 + 48, 196 + 14 in the dialog.
xdotool mousemove --window "${dialog}" 192 210 click 1

# The timer's ticks run inside the send's wait (two levels below the main loop: the dialog's and
# the wait's).
waiting() { grep -q "at loop depth 2" "${work}/program.out"; }
wait_until waiting || fail "the send did not wait for the keyboard: $(tail -3 "${work}/program.out")"
xwd -id "${window}" -silent > "${out}/send-wait-first.xwd"
# A later dump of the main window differs (the name it shows changed) while the last tick is still
# one inside the wait.
still_waiting() { tail -1 "${work}/program.out" | grep -q "at loop depth 2"; }
repainted() {
    xwd -id "${window}" -silent > "${out}/send-wait-later.xwd" 2> /dev/null &&
        ! cmp -s "${out}/send-wait-first.xwd" "${out}/send-wait-later.xwd" && still_waiting
}
wait_until repainted || fail "the main window did not paint while the send waited"
xwd -root -silent > "${out}/send-wait-screen.xwd"

# The send fails with the MIDI error box (answered with Return), or on a desktop without the box's
# fonts with its text on the error output; never with the success box.
told=
error_told() {
    ! grep -q "Send Sucess" "${work}/program.err" || fail "the failed send was reported as sent"
    ! shown_box "Send Sucess" > /dev/null || fail "the failed send was reported as sent"
    if grep -q "Send Preset Error : Error connecting to device." "${work}/program.err"; then
        told=output
        return 0
    fi
    local box=
    box=$(shown_box "Send Preset Error") || return 1
    xdotool windowfocus --sync "${box}" key Return
    gone "${box}" || fail "the error box did not close"
    wait_until box_program_ended || fail "the error box's program did not end"
    told=box
}
wait_until error_told || true
[ -n "${told}" ] || fail "the failed send reported nothing"
# The ticks go on in the dialog once the wait has ended.
after_wait() { tail -1 "${work}/program.out" | grep -q "at loop depth 1"; }
wait_until after_wait || fail "the loop did not come back to the dialog: $(tail -3 "${work}/program.out")"
xdotool mousemove --window "${dialog}" 296 210 click 1
gone "${dialog}" || fail "CANCEL did not close the dialog"

kill "${first}" 2> /dev/null || true
wait_until test -e "${SKYLET_KEYBOARD_LOG}" || true
wait "${first}" 2> /dev/null || true
first=
! grep -qE "ERROR: AddressSanitizer|runtime error:|ThreadSanitizer" "${work}/program.err" || fail "the sanitizers reported"
[ ! -s "${SKYLET_KEYBOARD_LOG}" ] || fail "the keyboard played what it never took: $(cat "${SKYLET_KEYBOARD_LOG}")"
echo "1 passed, 0 failed"
