#!/usr/bin/env bash
# Fails when the code includes a folder that docs/layers.md does not allow it to include.
# Usage: tools/check-layers.sh [SOURCE_ROOT]   (default: this repository)
#
# The table of docs/layers.md is the only list: each row names a folder and the folders it may
# include, bottom row first. A row may only name folders of earlier rows (so the table itself has
# no cycle), every folder of code must have a row, and every #include "folder/..." (or <folder/...>)
# of a project folder must be the file's own folder or one its row names. "anything below" lets a
# folder include every folder of the rows before it.
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 2
doc=docs/layers.md
[[ -f $doc ]] || { echo "check-layers: $doc is missing"; exit 2; }

declare -A row allowed below_all
order=()
errors=0
fail() {
  echo "check-layers: $*"
  errors=$((errors + 1))
}

# The table: from its header row to the first line that is not a table row.
in_table=0
while IFS= read -r line; do
  if ((!in_table)); then
    [[ $line =~ ^\|\ *Folder\ *\| ]] && in_table=1
    continue
  fi
  [[ $line == '|'* ]] || break
  [[ $line =~ ^\|[-\ |]+$ ]] && continue
  IFS='|' read -r _ folder_cell _ may_cell _ <<<"$line"
  folder=$(sed -nE 's/^ *`([^`]+)` *$/\1/p' <<<"$folder_cell")
  if [[ -z $folder ]]; then
    fail "$doc: a row without a folder: $line"
    continue
  fi
  if [[ -n ${row[$folder]:-} ]]; then
    fail "$doc: $folder has two rows"
    continue
  fi
  allowed[$folder]=" "
  if [[ $may_cell == *"anything below"* ]]; then
    below_all[$folder]=1
    for earlier in "${order[@]}"; do allowed[$folder]+="$earlier "; done
  else
    for name in $(grep -oE '`[^`]+`' <<<"$may_cell" | tr -d '`'); do
      [[ -n ${row[$name]:-} ]] || fail "$doc: $folder may include $name, which is not in a row below it"
      allowed[$folder]+="$name "
    done
  fi
  order+=("$folder")
  row[$folder]=1
done <"$doc"
((${#order[@]} > 0)) || { echo "check-layers: no layer table in $doc"; exit 2; }

# The layer of a path inside the repository (a file, or the target of an include): the top
# folder, except that each folder under platform/ is a layer of its own.
layer_of() {
  local path=$1 top rest sub
  top=${path%%/*}
  rest=${path#*/}
  if [[ $top == platform && $rest == */* ]]; then
    sub=${rest%%/*}
    echo "platform/$sub"
  else
    echo "$top"
  fi
}

# Every project folder an include may name: the table's top folders (platform covers its backends).
declare -A project_top
for folder in "${order[@]}"; do project_top[${folder%%/*}]=1; done

files=0
while IFS= read -r -d '' file; do
  file=${file#./}
  files=$((files + 1))
  from=$(layer_of "$file")
  if [[ -z ${row[$from]:-} ]]; then
    fail "$file: its folder $from has no row in $doc"
    continue
  fi
  while IFS= read -r hit; do
    number=${hit%%:*}
    [[ $hit =~ ^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ $target == ../* || $target == */../* ]]; then
      [[ -n ${below_all[$from]:-} ]] || fail "$file:$number: includes $target (a path that climbs out of its folder)"
      continue
    fi
    [[ $target == */* ]] || continue  # a file of the same folder, or a system header
    [[ -n ${project_top[${target%%/*}]:-} ]] || {
      # Quoted includes of an unknown folder are project paths too (tests' "support/..." is
      # tests' own); angle includes of one are system headers.
      [[ $hit == *'"'* && -z ${below_all[$from]:-} ]] && fail "$file:$number: includes $target, a folder with no row in $doc"
      continue
    }
    to=$(layer_of "$target")
    [[ $to == "$from" ]] && continue
    if [[ -z ${row[$to]:-} ]]; then
      fail "$file:$number: includes $target, whose folder $to has no row in $doc"
    elif [[ ${allowed[$from]} != *" $to "* ]]; then
      fail "$file:$number: $from includes $to ($target), which its row in $doc does not allow"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file")
done < <(find . \( -path ./build -o -path './build-*' -o -path ./.git -o -path ./docs -o -path ./res -o -path ./cmake \) -prune \
  -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.inc' \) -print0)

if ((errors > 0)); then
  echo "check-layers: $errors problem(s) in $files files"
  exit 1
fi
echo "check-layers: $files files follow the ${#order[@]} layers of $doc"
