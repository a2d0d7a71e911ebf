#!/usr/bin/env bash
# Preset files on an X display of its own (Xvfb, no window manager), as a person meets them: a
# named pipe chosen for Ctrl+O is refused at once with the load box while the window goes on
# painting; a name typed without its extension over an existing preset asks first, and No keeps
# the preset byte for byte (Yes replaces it); the program killed (kill -9) during a run of saves
# leaves no visible file beside the preset, and the next save there removes any hidden one. Dumps
# of the screen with each box are kept in OUTDIR.
#   files-under-xvfb.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "${out}"
# shellcheck source=xvfb-session.sh source-path=SCRIPTDIR
source "${here}/xvfb-session.sh"
# The chooser answers with the path in chooser/always at every call while it holds one (a run of
# saves), else as the session's own stand-in does.
cat > "${chooser}/zenity" << STANDIN
#!/bin/sh
echo "\$*" >> "${chooser}/log"
if [ -s "${chooser}/always" ]; then cat "${chooser}/always"; exit 0; fi
[ -s "${chooser}/answer" ] || exit 1
cat "${chooser}/answer"
: > "${chooser}/answer"
STANDIN
start_program program
presets="${work}/presets"
mkdir -p "${presets}"
# A box of the program's, found by its caption; prints its id. A box that could not be shown (no
# X fonts) is said in the program's error output instead, and counts as dismissed.
box_or_told() {
    local caption=$1
    shown_box "${caption}" && return 0
    grep -q "Message box not shown .* : ${caption} : " "${work}/program.err" && echo none
}
chooser_calls() { if [ -e "${chooser}/log" ]; then wc -l < "${chooser}/log"; else echo 0; fi; }

# 1. A pipe chosen for Ctrl+O: the load box of an unreadable file comes at once (the program never
# waits for a writer) and the window paints while it is up: a part of the window the box covered
# and uncovered is painted again.
mkfifo "${presets}/pipe.kyp"
echo "${presets}/pipe.kyp" > "${chooser}/answer"
started=$(date +%s%N)
press_keys --window "${window}" ctrl+o
box=$(wait_until box_or_told "Preset File Load") || fail "Ctrl+O on a pipe showed no load box"
echo "the load box came $((($(date +%s%N) - started) / 1000000)) ms after Ctrl+O on a pipe"
if [ "${box}" != none ]; then
    xwd -root -silent > "${out}/load-box-pipe.xwd"
    read -r wx wy _ _ < <(geometry "${window}")
    # The box over the page below the pads, then back off the window: the page is painted again.
    xdotool windowmove "${box}" $((wx + 400)) $((wy + 480))
    xdotool windowmove "${box}" 0 $((wy + 620))
    dump_until "${work}/repainted.xwd" 25282D "the page uncovered while the load box is up" 450 540
    xwd -root -silent > "${out}/load-box-pipe-moved.xwd"
    click_in_box "${box}" 1
    gone "${box}" || fail "the load box did not close"
fi
wait_until box_program_ended || fail "the load box's program did not end"
focus_main
kill -0 "${first}" 2> /dev/null || fail "the program ended after Ctrl+O on a pipe"

# 2. "victim" typed over an existing victim.kyp: the program asks, No keeps the file byte for
# byte and saves nothing; Yes replaces it with the preset.
head -c 1071 /dev/urandom > "${presets}/victim.kyp"
cp "${presets}/victim.kyp" "${work}/victim.before"
save_as_victim() {
    echo "${presets}/victim" > "${chooser}/answer"
    press_keys --window "${window}" ctrl+s
    box=$(wait_until box_or_told "Confirm Save As") || fail "a save over victim.kyp asked nothing"
    [ "${box}" = none ] || xwd -root -silent > "${out}/confirm-save-as-$1.xwd"
}
save_as_victim no
if [ "${box}" != none ]; then
    # No is the last of the box's buttons: the lowest row of the box's dump that crosses two runs
    # of another colour than the box's own (the buttons' faces), at the last run's middle.
    xwd -id "${box}" -silent > "${work}/question.xwd"
    read -r nx ny < <(python3 "${here}/xwd_last_button.py" "${work}/question.xwd") ||
        fail "no buttons found in the question"
    read -r bx by _ _ < <(geometry "${box}")
    xdotool mousemove $((bx + nx)) $((by + ny)) click 1
    gone "${box}" || fail "No did not close the question"
fi
wait_until box_program_ended || fail "the question's program did not end"
cmp -s "${presets}/victim.kyp" "${work}/victim.before" || fail "No did not keep victim.kyp as it was"
[ ! -e "${presets}/victim" ] || fail "No saved a file named victim"
[ "$(find "${presets}" -newer "${work}/victim.before" | wc -l)" = 0 ] || fail "No changed the folder"
focus_main
save_as_victim yes
if [ "${box}" != none ]; then
    click_in_box "${box}" 2
    gone "${box}" || fail "Yes did not close the question"
    wait_until box_program_ended || fail "the question's program did not end"
    replaced() { cmp -s "${presets}/victim.kyp" "${here}/../data/UI/default-preset.kyp"; }
    wait_until replaced || fail "Yes did not replace victim.kyp with the preset"
fi
focus_main

# 3. A run of saves into a folder of their own, the program killed right after the chooser has
# answered one of them (the save follows at once): the preset is whole and nothing visible is
# beside it; the next program's save there leaves nothing else, hidden or not.
loop="${work}/loop"
mkdir -p "${loop}"
echo "${loop}/preset.kyp" > "${chooser}/always"
for _ in 1 2 3 4 5 6; do
    calls=$(chooser_calls)
    press_keys --window "${window}" ctrl+s
    asked() { [ "$(chooser_calls)" -gt "${calls}" ]; }
    wait_until asked || fail "Ctrl+S in the run of saves asked no chooser"
    wait_for_file "${loop}/preset.kyp" || fail "the run of saves saved nothing"
done
calls=$(chooser_calls)
press_keys --window "${window}" ctrl+s
wait_until asked || fail "the last Ctrl+S asked no chooser"
kill -9 "${first}"
wait "${first}" 2> /dev/null || true
first=
visible=$(cd "${loop}" && ls)
[ "${visible}" = preset.kyp ] || fail "the killed save left: ${visible}"
cmp -s "${loop}/preset.kyp" "${here}/../data/UI/default-preset.kyp" || fail "the killed save broke the preset"
: > "${chooser}/always"
start_program second
echo "${loop}/preset.kyp" > "${chooser}/answer"
calls=$(chooser_calls)
press_keys --window "${window}" ctrl+s
wait_until asked || fail "the next program's Ctrl+S asked no chooser"
settle 1190 595
everything=$(cd "${loop}" && ls -A)
[ "${everything}" = preset.kyp ] || fail "after the next save the folder holds: ${everything}"
cmp -s "${loop}/preset.kyp" "${here}/../data/UI/default-preset.kyp" || fail "the next save broke the preset"

kill "${first}" 2> /dev/null || true
wait "${first}" 2> /dev/null || true
first=
! grep -qE "ERROR: AddressSanitizer|runtime error:" "${work}"/*.err || fail "the sanitizers reported"
echo "1 passed, 0 failed"
