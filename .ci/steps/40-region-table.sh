#!/usr/bin/env bash
# The committed current region table is what the generator writes from the area-code data in
# ../shared/area-codes/; without that directory there is nothing to compare, and the step says so.
set -euo pipefail
cd "$(dirname "$0")/../.."
data=../shared/area-codes
table=src/places/current_region_table.cc
if [[ ! -d $data ]]; then
  echo "-- 40-region-table: no $data, the table is not regenerated"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 tools/make_region_table.py "$data" "$scratch/table.cc"
if ! diff -u "$table" "$scratch/table.cc"; then
  echo "40-region-table: $table differs from what tools/make_region_table.py writes from $data" >&2
  exit 1
fi
echo "-- 40-region-table: $table is what $data gives"
