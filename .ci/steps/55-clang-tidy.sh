#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over every translation unit of the build (the
# programs, the tests, the tools and the benchmark), one clang-tidy per core. It needs only a
# compile database, which a configure with clang writes (no header is generated, so nothing is
# built). Any finding fails the step; each is printed with the file and line.
set -euo pipefail
cd "$(dirname "$0")/../.."
tidy=build-tidy

fail() {
  echo "55-clang-tidy: $*" >&2
  exit 1
}

command -v run-clang-tidy >/dev/null || fail "no run-clang-tidy (Debian's clang-tidy package)"
# The fuzz targets too, so that their code is checked as well.
cmake -S . -B "$tidy" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMARVOL_WERROR=ON -DMARVOL_FUZZ=ON \
  >/dev/null
[[ -f $tidy/compile_commands.json ]] || fail "no $tidy/compile_commands.json"
units=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' \
  "$tidy/compile_commands.json")
echo "-- clang-tidy on $units translation units, $(nproc) at a time"
SECONDS=0
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
# Only the project's files. run-clang-tidy asks for colours; they are taken out again, and so are
# the command line it prints for each file and clang-tidy's count of what it left unreported.
run-clang-tidy -p "$tidy" -j "$(nproc)" -quiet "$PWD/(src|tools|tests|bench)/" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$output" || status=$?
grep -v -E '^(/usr/bin/)?clang-tidy(-[0-9]+)? |^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' \
  "$output" || true
echo "-- clang-tidy in ${SECONDS}s"
findings=$(grep -c -E ': (warning|error): ' "$output" || true)
((status == 0 && findings == 0)) || fail "$findings findings (status $status); see above"
echo "-- 55-clang-tidy passed"
