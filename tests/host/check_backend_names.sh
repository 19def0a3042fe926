#!/usr/bin/env bash
# Usage: check_backend_names.sh SOURCE_DIR
# The host picks its backend by name from the table (toolkit/backend/BackendTable.h) and drives it only
# through the interfaces beside the table: no file of host/ includes a header of a backend's folder or
# names a backend's type (a class that derives from Backend or NativeWindow in a backend folder).
set -euo pipefail
top=$1
failures=0
folders=$(find "$top/toolkit/backend" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
types=$(grep -rhoE '(class|struct) +([A-Za-z0-9_]+::)*[A-Za-z0-9_]+ *(final *)?: *(public +[A-Za-z0-9_:]+ *, *)*public +(Backend|NativeWindow)\b' \
  "$top/toolkit/backend"/*/ | sed -E 's/^(class|struct) +([A-Za-z0-9_]+::)*([A-Za-z0-9_]+).*/\3/' | sort -u)
[ -n "$types" ] || { echo "FAIL: found no backend type in $top/toolkit/backend/*/ (the check is broken)"; exit 1; }
for folder in $folders; do
  if hits=$(grep -rnE "#include +[<\"]backend/$folder/" "$top/host"); then
    echo "FAIL: host/ includes a header of the $folder backend:"
    echo "$hits"
    failures=$((failures + 1))
  fi
done
for type in $types; do
  if hits=$(grep -rnw "$type" "$top/host"); then
    echo "FAIL: host/ names the backend type $type:"
    echo "$hits"
    failures=$((failures + 1))
  fi
done
echo "backend types: $(echo $types)"
[ "$failures" -eq 0 ]
