#!/usr/bin/env bash
# Types the README's two commands on a Debian 12 machine that has nothing but the clone: builds a
# minimal root (debootstrap --variant=minbase bookworm) in a temporary folder, copies the committed
# tree (HEAD) into /root/skylet there, and runs in it, as root with a clean environment:
#   ./skylet run    until the program's window is shown, which is dumped (xwd) and then closed
#                   the way a window manager's close button does;
#   ./skylet test   which has to end green.
# Both run on an X display of this machine (Xvfb), whose socket the root sees, as a user's desktop
# would be there before anything is installed. Each command's time is printed; its output, the
# window's dump and its PNG are kept in build/fresh-debian/. Processes left in the root are
# killed, and the root is unmounted and removed, on every exit.
# Run as root (debootstrap, chroot, mount). It installs what it needs here (debootstrap, Xvfb,
# xdotool, xwininfo, xwd, python3) when missing. It downloads and builds everything in the root, so it takes
# a while: a check before a release, not part of CI.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="${here}/build/fresh-debian"

if [ "$(id -u)" -ne 0 ]; then
    echo "$0: run as root (debootstrap, chroot and mount need it)" >&2
    exit 1
fi

needed=()
command -v debootstrap > /dev/null || needed+=(debootstrap)
command -v Xvfb > /dev/null || needed+=(xvfb)
command -v xdotool > /dev/null || needed+=(xdotool)
command -v xwininfo > /dev/null || needed+=(x11-utils)
command -v xwd > /dev/null || needed+=(x11-apps)
command -v python3 > /dev/null || needed+=(python3)
if [ ${#needed[@]} -gt 0 ]; then
    echo "Installing missing packages: ${needed[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${needed[@]}"
fi

work=$(mktemp -d -p "${TMPDIR:-/var/tmp}" skylet-fresh-debian.XXXXXX)
work=$(cd "${work}" && pwd -P)
root="${work}/root"
mounted=()
server=
program=

# Every process whose root is the temporary root: whatever the commands left running there.
kill_in_root() {
    local pass proc
    for pass in 1 2 3; do
        for proc in /proc/[0-9]*; do
            [ "${proc}/root" -ef "${root}" ] && kill -9 "${proc#/proc/}" 2> /dev/null
        done
        sleep 0.2
    done
    return 0
}
cleanup() {
    local i
    set +e
    [ -n "${program}" ] && kill -9 "${program}" 2> /dev/null
    kill_in_root
    [ -n "${server}" ] && { kill "${server}" 2> /dev/null; wait "${server}" 2> /dev/null; }
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2> /dev/null || umount -l "${mounted[i]}" || true
    done
    # Never remove through a mount that is still there (it would reach this machine's /dev).
    if grep -q " ${work}/" /proc/self/mountinfo; then
        echo "$0: ${work} still has mounts; left in place" >&2
    else
        rm -rf --one-file-system "${work}"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# "N min S s" for a number of seconds.
duration() { echo "$(($1 / 60)) min $(($1 % 60)) s"; }
# Runs a shell command line in the root, as root logged in there would type it, with the display.
in_root() {
    env -i HOME=/root TERM="${TERM:-dumb}" DISPLAY="${DISPLAY}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        chroot "${root}" /bin/sh -c "$1"
}
bind() {
    mkdir -p "$2"
    mount --bind "$1" "$2"
    mounted+=("$2")
    mount --make-private "$2"
}

rm -rf "${out}"
mkdir -p "${out}"

echo "==== Building a minimal Debian 12 root in ${root} (output in ${out}/debootstrap.log)"
debootstrap --variant=minbase bookworm "${root}" > "${out}/debootstrap.log" 2>&1 ||
    { tail -n 20 "${out}/debootstrap.log" >&2; fail "debootstrap failed"; }
cp /etc/resolv.conf "${root}/etc/resolv.conf"
mkdir -p "${root}/root/skylet"
git -C "${here}" archive --format=tar HEAD | tar -x -C "${root}/root/skylet"

mount -t proc proc "${root}/proc"
mounted+=("${root}/proc")
mount -t sysfs sysfs "${root}/sys"
mounted+=("${root}/sys")
bind /dev "${root}/dev"
for sub in /dev/pts /dev/shm; do
    mountpoint -q "${sub}" && bind "${sub}" "${root}${sub}"
done

# The display, with its socket folder seen in the root.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3> "${work}/display" > /dev/null 2>&1 &
server=$!
for _ in $(seq 1 200); do [ -s "${work}/display" ] && break; sleep 0.05; done
number=$(tr -d '[:space:]' < "${work}/display")
[ -n "${number}" ] || fail "Xvfb gave no display number"
export DISPLAY=":${number}"
bind /tmp/.X11-unix "${root}/tmp/.X11-unix"

# The program's main window, once it is shown.
main_window() {
    local id
    for id in $(xdotool search --class '^SkyletPresetEditor$' 2> /dev/null || true); do
        xwininfo -id "${id}" 2> /dev/null | grep -q IsViewable && { echo "${id}"; return 0; }
    done
    return 1
}

echo "==== ./skylet run (output in ${out}/run.log)"
start=${SECONDS}
in_root 'cd ~/skylet && ./skylet run' > "${out}/run.log" 2>&1 < /dev/null &
program=$!
until window=$(main_window); do
    if ! kill -0 "${program}" 2> /dev/null; then
        tail -n 30 "${out}/run.log" >&2
        fail "./skylet run ended without showing the window"
    fi
    sleep 1
done
shown=$((SECONDS - start))
sleep 1
xwd -id "${window}" -out "${out}/window.xwd"
# The dump as a PNG (24 or 32 bits a pixel, the channels where the dump's masks put them).
python3 - "${out}/window.xwd" "${out}/window.png" << 'CONVERT'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header_size, width, height = fields[0], fields[4], fields[5]
order = "<" if fields[7] == 0 else ">"
step, bytes_per_line = fields[11] // 8, fields[12]
masks = fields[14:17]
shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
offset = header_size + fields[19] * 12
rows = []
for y in range(height):
    row = bytearray(b"\0")
    for x in range(width):
        at = offset + y * bytes_per_line + x * step
        value = struct.unpack(order + "I", data[at:at + step] + b"\0" * (4 - step))[0]
        row += bytes((value & mask) >> shift for mask, shift in zip(masks, shifts))
    rows.append(bytes(row))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
open(sys.argv[2], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))
CONVERT
# Closed as a window manager's close button asks (WM_DELETE_WINDOW), by the end-to-end tests' tool,
# compiled in the root (the command has installed the compiler and the X headers).
in_root 'cc -o /tmp/SendWindowClose ~/skylet/tests/EndToEnd/SendWindowClose.c -lX11 && /tmp/SendWindowClose '"${window}"
for _ in $(seq 1 300); do kill -0 "${program}" 2> /dev/null || break; sleep 0.1; done
kill -0 "${program}" 2> /dev/null && fail "the program did not end when its window was closed"
status=0
wait "${program}" || status=$?
program=
echo "==== The window: ${out}/window.png"
echo "==== ./skylet run: window shown after $(duration "${shown}"); ended with status ${status} once closed:"
tail -n 1 "${out}/run.log"

echo "==== ./skylet test (output in ${out}/test.log)"
start=${SECONDS}
status=0
in_root 'cd ~/skylet && ./skylet test' > "${out}/test.log" 2>&1 < /dev/null || status=$?
took=$((SECONDS - start))
grep -E "tests passed|tests failed" "${out}/test.log" | tail -n 1 || true
[ "${status}" -eq 0 ] || { tail -n 40 "${out}/test.log" >&2; fail "./skylet test failed (status ${status}) after $(duration "${took}")"; }
echo "==== ./skylet test: passed in $(duration "${took}")"
