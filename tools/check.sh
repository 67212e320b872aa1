#!/usr/bin/env bash
# Checks the includes against the layers of docs/layers.md, builds everything and runs the whole
# test suite, in the normal build and in the sanitizer build (in a virtual X display, which the X11
# desktop tests need), then the fuzz targets briefly (clang build), then a short soak run, then
# mivo-config on an X11 desktop, then the Debian package installed and removed, then the Windows
# build under Wine where the cross compiler and Wine are installed.
# Every stage runs even when an earlier one failed (tests of a build that failed are skipped and
# counted as failed); each stage's result is printed, the last line gives the real totals, and the
# exit status is non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

summary=() total_passed=0 total_failed=0 bad_stages=0
# record NAME STATUS PASSED FAILED: one line of the summary, and the totals.
record() {
  local name=$1 status=$2 passed=$3 failed=$4 word=ok
  if ((status != 0 || failed > 0)); then
    word=FAILED
    bad_stages=$((bad_stages + 1))
    # A stage that failed without naming a failing test (a build, a crash) counts as one failure.
    ((failed > 0)) || failed=1
  fi
  total_passed=$((total_passed + passed)) total_failed=$((total_failed + failed))
  summary+=("$(printf '%-28s %-6s %5d passed %5d failed' "$name" "$word" "$passed" "$failed")")
}
# stage NAME CMD...: runs CMD with its output shown and kept in $logs/NAME; returns its status.
stage() {
  local name=$1
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$logs/$name"
  return "${PIPESTATUS[0]}"
}
# ctest_counts LOG: "passed failed" from ctest's summary line, or "0 0" when it printed none.
ctest_counts() {
  sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2 \1/p' "$1" |
    awk '{p += $1 - $2; f += $2} END {print p + 0, f + 0}'
}

status=0
stage deps tools/deps.sh || status=$?
record "packages" "$status" 0 0

# Needs no build: every include against the layer table of docs/layers.md.
status=0
stage layers tools/check-layers.sh || status=$?
record "layers" "$status" 0 0

for preset in default asan; do
  status=0
  stage "$preset-build" bash -c "cmake --preset $preset >/dev/null && cmake --build --preset $preset" || status=$?
  record "$preset build" "$status" 0 0
  if ((status != 0)); then
    record "$preset tests (skipped)" 1 0 0
    continue
  fi
  status=0
  stage "$preset-tests" xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" || status=$?
  read -r passed failed < <(ctest_counts "$logs/$preset-tests")
  record "$preset tests" "$status" "$passed" "$failed"
done

# The fuzz targets, each run briefly from its seed corpus; each target counts as one test.
status=0
stage fuzz tools/fuzz-check.sh || status=$?
read -r passed failed < <(sed -nE 's/^fuzz check: ([0-9]+) passed, ([0-9]+) failed.*/\1 \2/p' "$logs/fuzz" | tail -1)
record "fuzz targets" "$status" "${passed:-0}" "${failed:-0}"

# Ten minutes of virtual time of random input (tools/soak.py), in the sanitizer build when there is
# one (its memory is reported, not judged: the quarantine grows by design).
status=0
soak_build=build/default soak_args=()
if [[ -x build/asan/bin/mivo-config ]]; then soak_build=build/asan soak_args=(--no-memory-check); fi
if [[ -x $soak_build/bin/mivo-config && -x $soak_build/bin/mivo_soak_script ]]; then
  stage soak env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    tools/soak.py --build "$soak_build" --minutes 10 --timeout 600 "${soak_args[@]}" || status=$?
  record "soak ($soak_build, 10 min)" "$status" 0 0
else
  record "soak (skipped)" 1 0 0
fi

status=0
if [[ -x build/default/bin/mivo-config ]]; then
  stage linux-desktop tools/linux-desktop-check.sh build/default || status=$?
  failed=$(sed -nE 's/^linux desktop check: ([0-9]+) failed.*/\1/p' "$logs/linux-desktop" | tail -1)
  record "linux desktop check" "$status" 0 "${failed:-0}"
else
  record "linux desktop check (skipped)" 1 0 0
fi

# The Debian package of the default build, installed on this machine, run from /usr/bin with a
# fresh home folder, removed and purged again.
status=0
if [[ -x build/default/bin/mivo-config ]]; then
  stage package tools/package-check.sh build/default || status=$?
  failed=$(sed -nE 's/^package check: ([0-9]+) failed.*/\1/p' "$logs/package" | tail -1)
  record "package check" "$status" 0 "${failed:-0}"
else
  record "package check (skipped)" 1 0 0
fi

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [[ -x /usr/lib/wine/wine64 ]] && command -v xvfb-run >/dev/null; then
  status=0
  stage windows tools/windows-check.sh || status=$?
  log=$logs/windows
  # The test programs' own counts, and the check's failures that no test program counted (a failing
  # program whose summary names its failed tests is counted by those tests, not twice).
  passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$log" | awk '{s += $1} END {print s + 0}')
  gfailed=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?, listed below.*/\1/p' "$log" | awk '{s += $1} END {print s + 0}')
  gprograms=$(grep -cE '^\[  FAILED  \] [0-9]+ tests?, listed below' "$log")
  checks=$(sed -nE 's/^windows check: ([0-9]+) failed.*/\1/p' "$log" | tail -1)
  other=$(( ${checks:-0} - gprograms ))
  ((other > 0)) || other=0
  record "windows check" "$status" "$passed" $((gfailed + other))
else
  echo "== windows check: skipped (no mingw-w64 cross compiler or Wine)"
fi

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "all: $total_passed passed, $total_failed failed"
((bad_stages == 0))
