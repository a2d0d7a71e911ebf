# shellcheck shell=bash
# Sourced by the benchmarks that run on an X display of their own, after `set -euo pipefail` and
# with `name` set to the sourcing script's name: a work folder of the run (`work`, removed at exit),
# an Xvfb on a display number it picks itself (free at that moment, so runs side by side never
# share one), and the program's per-user folders in the work folder. Whatever process id the
# script keeps in `current` is killed at exit.
: "${name:?the sourcing script sets name}"
work=$(mktemp -d)
server=
current=
cleanup() {
    [ -n "${current}" ] && kill -9 "${current}" 2> /dev/null || true
    [ -n "${server}" ] && kill "${server}" 2> /dev/null || true
    rm -rf "${work}"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3> "${work}/display" > /dev/null 2>&1 &
server=$!
for _ in $(seq 1 200); do [ -s "${work}/display" ] && break; sleep 0.05; done
number=$(tr -d '[:space:]' < "${work}/display")
[ -n "${number}" ] || { echo "${name}: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":${number}" HOME="${work}/home" XDG_RUNTIME_DIR="${work}/run" XDG_STATE_HOME="${work}/state"
export XDG_DATA_HOME="${work}/data" XDG_CONFIG_HOME="${work}/config"
mkdir -p "${HOME}" "${XDG_RUNTIME_DIR}"
chmod 700 "${XDG_RUNTIME_DIR}"
