#!/usr/bin/env bash
# Fails when a file in src/platform includes anything of the program outside
# src/platform, a file in src/core includes anything outside src/platform and
# src/core, or a seam interface in src/database/seams (what the collection asks
# of the subsystems above it) includes a header of a subsystem above it.
src=${1:?usage: check_layers.sh SRC_DIR}
higher='database|registries|components|memory|elementwindow|mainwindow|contents|exchange|statistics|planning|sleep|app'
status=0
check() {
  local dir=$1 forbidden=$2
  local hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($forbidden)/" "$src/$dir" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "src/$dir includes a header of a higher subsystem:"
    echo "$hits"
    status=1
  fi
}
check platform "core|$higher"
check core "$higher"
check database/seams "${higher#database|}"

exit $status
