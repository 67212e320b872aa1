#!/usr/bin/env bash
# Peak resident memory of a headless mivo-config run that visits every page and dialog of the main
# window (tools/memory.script), from the run's own `memory` line: prints "peak resident N KiB (M MiB)".
#   tools/memory.sh [BUILD_DIR]      (default build/default; builds mivo-config and the pictures first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
cmake --build "$build" --target mivo-config mivo_assets >/dev/null
bin=$build/bin
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
ln -s "$PWD/$bin/UIPIC" "$data/UIPIC"
cp "$bin"/*.lng "$data/"
line=$("$bin/mivo-config" --simulate --headless --data-dir "$data" --script tools/memory.script --log - |
  grep -E '^[0-9]+ memory ' || true)
if [[ -z $line ]]; then
  echo "memory.sh: the run logged no memory figure" >&2
  exit 1
fi
read -r _ _ resident peak <<<"$line"
echo "resident at the end $resident KiB, peak resident $peak KiB ($((peak / 1024)) MiB)"
