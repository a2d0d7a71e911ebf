#!/usr/bin/env bash
# `make test` with every processor kept busy, several times in a row (three unless told): a test
# whose result depends on how fast the machine is shows itself here. The load is stress-ng's, a
# worker a processor (Debian's stress-ng), else a busy shell loop a processor; it ends with the
# script. Without a display the runs go on an Xvfb display of their own, as in CI, so the tests
# of real windows run too.
#   scripts/test-under-load.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
workers=$(nproc)
load=()
stop_load() {
    local pid
    for pid in "${load[@]}"; do
        kill "${pid}" 2> /dev/null || true
    done
    wait "${load[@]}" 2> /dev/null || true
}
trap stop_load EXIT
# The build first, unloaded: the load is for the tests.
make build
if command -v stress-ng > /dev/null; then
    stress-ng --cpu "${workers}" --quiet &
    load+=($!)
else
    for ((i = 0; i < workers; ++i)); do
        (while :; do :; done) &
        load+=($!)
    done
fi
test_command=(make test)
if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
    test_command=(tests/run-under-xvfb.sh make test)
fi
for ((run = 1; run <= runs; ++run)); do
    echo "==== make test with ${workers} processors kept busy: run ${run} of ${runs}"
    start=${SECONDS}
    if ! "${test_command[@]}"; then
        echo "==== run ${run} failed after $((SECONDS - start))s" >&2
        exit 1
    fi
    echo "==== run ${run} passed in $((SECONDS - start))s"
done
