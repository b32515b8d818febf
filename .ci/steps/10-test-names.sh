#!/usr/bin/env bash
# What ctest shows of the tests of build/ (MARVOL_BUILD names another build): fails when a test
# name is longer than 120 characters or holds GoogleTest's dump of a row ("-byte object"), so
# that ctest's lines stay readable; then lists each test that the build's last ctest run
# skipped with the reason it printed, and fails when one printed none.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${MARVOL_BUILD:-build}
longest=120

fail() {
  echo "10-test-names: $*" >&2
  exit 1
}

[[ -f $build/CTestTestfile.cmake ]] || fail "no tests in $build: build it first"

# GoogleTest prints "FILE:LINE: Skipped", the reason, then "[  SKIPPED ] TEST".
log=$build/Testing/Temporary/LastTest.log
# (Read first: listing the tests with ctest -N starts that log anew.)
skipped=$build/skipped-tests.tsv
: >"$skipped"
[[ ! -f $log ]] || awk '
  /^[0-9]+\/[0-9]+ Test: / { test = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test) }
  /: Skipped$/ { reading = 1; reason = ""; next }
  reading && /^\[  SKIPPED \]/ { reading = 0; print test "\t" reason; next }
  reading { reason = reason (reason == "" ? "" : " ") $0 }
' "$log" >"$skipped"
names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[[ -n $names ]] || fail "ctest lists no test in $build"
bad=$(awk -v longest="$longest" 'length($0) > longest || /-byte object/' <<<"$names")
if [[ -n $bad ]]; then
  echo "$bad" >&2
  fail "the test names above are longer than $longest characters or hold a dump of a row: give" \
    "the rows names (the fourth argument of INSTANTIATE_TEST_SUITE_P)"
fi
echo "-- $(wc -l <<<"$names") test names, the longest $(awk '{ print length }' <<<"$names" | sort -n | tail -1) characters"

if [[ -s $skipped ]]; then
  echo "-- skipped in the last ctest run of $build:"
  awk -F '\t' '{ print "   " $1 ": " ($2 == "" ? "(no reason given)" : $2) }' "$skipped"
  if awk -F '\t' '$2 == "" { found = 1 } END { exit !found }' "$skipped"; then
    fail "a skipped test gave no reason: write GTEST_SKIP() << \"why\""
  fi
else
  echo "-- no test was skipped in the last ctest run of $build"
fi
echo "-- 10-test-names passed"
