#!/usr/bin/env bash
# Checks that every include runs the right way: a folder includes only from
# the folders before it in the dependency order, and folders on one step of
# the order never include each other. The order is the one the README's
# Layout section gives, in its line of the form
#   image < prepare < ... < ui stationui cli sim < app
# tests/, bench/ and fuzz/ stand outside the order: they may include anything,
# and nothing in the order includes them. Names every file and line that
# breaks the order and exits with 1 then; 64 on wrong usage.
#   bash scripts/check-layering.sh [SOURCE_DIR]
set -euo pipefail

root="${1:-$(dirname "$0")/..}"
if [[ ! -f "$root/README.md" ]]; then
  echo "usage: bash scripts/check-layering.sh [SOURCE_DIR]   (a tree with its README.md)" >&2
  exit 64
fi
cd "$root"
outside=(tests bench fuzz)

order="$(awk '/^## / { layout = ($0 == "## Layout") }
              layout && /^[a-z][a-z0-9_ ]* < / { print; exit }' README.md)"
if [[ -z "$order" ]]; then
  echo "README.md: its Layout section gives no dependency order" \
       "(a line such as \"image < prepare < ... < app\")" >&2
  exit 1
fi

declare -A rank=()
step=0
IFS='<' read -r -a steps <<< "$order"
for folders in "${steps[@]}"; do
  for folder in $folders; do rank[$folder]=$step; done
  step=$((step + 1))
done
for folder in "${outside[@]}"; do rank[$folder]=outside; done

problems=()
# Every folder of sources stands in the order, or outside it by name.
for dir in */; do
  dir="${dir%/}"
  [[ -n "${rank[$dir]:-}" || "$dir" == build* ]] && continue
  if [[ -n "$(find "$dir" \( -name '*.h' -o -name '*.cpp' \) -print -quit)" ]]; then
    problems+=("$dir/ holds sources but is not in the README's dependency order")
  fi
done

while IFS=: read -r file number header; do
  folder="${file%%/*}"
  included="${header%%/*}"
  own="${rank[$folder]}"
  theirs="${rank[$included]:-}"
  [[ "$own" == outside || -z "$theirs" || "$included" == "$folder" ]] && continue
  if [[ "$theirs" == outside ]]; then
    why="outside the order"
  elif ((theirs < own)); then
    continue
  elif ((theirs == own)); then
    why="a folder on the same step as $folder/"
  else
    why="above $folder/"
  fi
  problems+=("$file:$number: includes $header, $why")
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' \
           "${!rank[@]}" 2>/dev/null |
         sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1:\2:\3/' | sort -t: -k1,1 -k2,2n)

if ((${#problems[@]} > 0)); then
  echo "Includes that run the wrong way; the order is: $order" >&2
  printf '  %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "Every include runs the way of: $order"
