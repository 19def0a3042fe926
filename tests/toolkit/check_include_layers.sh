#!/usr/bin/env bash
# Usage: check_include_layers.sh SOURCE_DIR
# Includes run one way. The game's code (game/, objects/, status/) includes only the toolkit's public
# headers (toolkit/include/toolkit/), never its internal ones (src/) nor a backend's (backend/); the public
# headers include no internal one; the core (toolkit/src/, toolkit/include/) includes nothing of the
# backends' folder, whose contract (src/Backend.h) it owns. Each broken rule is listed with its lines.
set -euo pipefail
top=$1
failures=0
# rule: what may not be included | where
rules=(
  'src/|game objects status'
  'backend/|game objects status'
  'src/|toolkit/include'
  'backend/|toolkit/src toolkit/include'
)
for rule in "${rules[@]}"; do
  header=${rule%%|*}
  read -r -a dirs <<<"${rule#*|}"
  paths=()
  for dir in "${dirs[@]}"; do
    [ -d "$top/$dir" ] || { echo "FAIL: $top/$dir is missing (the check is broken)"; exit 1; }
    paths+=("$top/$dir")
  done
  if hits=$(grep -rnE "#include +\"$header" "${paths[@]}"); then
    echo "FAIL: ${dirs[*]} include $header headers:"
    echo "$hits"
    failures=$((failures + 1))
  fi
done
# The check must see the includes it guards against: the backends do include the contract.
grep -rqE '#include +"src/Backend.h"' "$top/toolkit/backend" ||
  { echo "FAIL: no backend includes src/Backend.h (the check is broken)"; exit 1; }
[ "$failures" -eq 0 ] && echo "includes run one way: ${#rules[@]} rules hold"
