#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each one briefly from its seed
# corpus in fuzz/corpus/: a crash, a sanitizer report, a broken property, a timeout or running out
# of memory fails the target, and so does asking for more than 256 MB at once (nothing of ours needs
# that much in one piece; the sanitizer's quarantine would otherwise hide such requests until
# resident memory ran out). Usage: tools/fuzz-check.sh [SECONDS_PER_TARGET] [SEED] (defaults 6
# and 1). The fixed seed makes a failing check reproduce with the same command; seed 0 draws a new
# one each run, for longer runs that look for new inputs.
# New inputs the runs find go to a temporary folder, never into the repository's corpus.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh main fuzz || { echo "fuzz check: 0 passed, 1 failed (packages)"; exit 1; }
seconds=${1:-6}
seed=${2:-1}
targets=(ini profile language script device broadcast hidraw image wave)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! { cmake --preset fuzz >/dev/null && cmake --build --preset fuzz; }; then
  echo "fuzz check: build failed"
  echo "fuzz check: 0 passed, ${#targets[@]} failed"
  exit 1
fi

passed=0 failed=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  log=$work/$t.log
  status=0
  # The outer timeout only catches a target that hangs outside libFuzzer's own limits.
  timeout $((seconds + 60)) "build/fuzz/fuzz/${t}_fuzz" -max_total_time="$seconds" -seed="$seed" -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$work/$t-" "$work/$t" "fuzz/corpus/$t" >"$log" 2>&1 ||
    status=$?
  final=$(grep -E '^#[0-9]+.*DONE' "$log" | tail -1)
  if ((status == 0)); then
    passed=$((passed + 1))
    echo "fuzz $t: ok ($final)"
  else
    failed=$((failed + 1))
    echo "fuzz $t: FAILED (exit $status, seed $seed)"
    grep -E 'property broken|ERROR:|SUMMARY:|runtime error' "$log" | head -20
    for artifact in "$work/$t"-*; do
      [[ -e $artifact ]] && echo "  input: $(od -An -tx1 -v "$artifact" | tr -s ' \n' ' ' | cut -c1-400)"
    done
  fi
done
echo "fuzz check: $passed passed, $failed failed"
((failed == 0))
