#!/usr/bin/env bash
# Smoke test of make-users and the benchmark program from the Release build in build/: the
# generator writes whole records, the same bytes for the same seed, refuses bad options with
# exit status 2, and marvol runs cleanly on what it wrote; then every Google Benchmark case runs
# briefly, and bench/steps (a build that reports each step's time) once on a small file. The full
# timing run is bench/run, not part of CI. MARVOL_BUILD names another build.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${MARVOL_BUILD:-build}
make_users=$build/tools/make-users
marvol=$build/src/run/marvol
bench=$build/bench/marvol_bench

fail() {
  echo "50-tools-bench-smoke: $*" >&2
  exit 1
}

[[ -x $make_users ]] || fail "no $make_users: build $build first"
[[ -x $marvol ]] || fail "no $marvol: build $build first"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "-- make-users on 5,000 users in 400 towns"
"$make_users" --users 5000 --towns 400 --seed 7 --output "$scratch/USERS.DAT"
size=$(stat -c %s "$scratch/USERS.DAT")
((size == 5000 * 1024)) || fail "USERS.DAT holds $size bytes, not $((5000 * 1024))"
"$make_users" --users 5000 --towns 400 --seed 7 --output "$scratch/AGAIN.DAT" >/dev/null
cmp -s "$scratch/USERS.DAT" "$scratch/AGAIN.DAT" || fail "the same seed gave a different file"
"$make_users" --users 5000 --towns 400 --seed 8 --output "$scratch/OTHER.DAT" >/dev/null
! cmp -s "$scratch/USERS.DAT" "$scratch/OTHER.DAT" || fail "another seed gave the same file"

echo "-- make-users refuses bad options"
for bad in "--users ten" "--towns 0" "--excluded 40000" "--size 3" "extra" "--area-codes 2026"; do
  status=0
  # shellcheck disable=SC2086  # the options are meant to split
  "$make_users" $bad --output "$scratch/BAD.DAT" 2>"$scratch/stderr" || status=$?
  ((status == 2)) || fail "make-users $bad exited $status, not 2"
  grep -q '^make-users: ' "$scratch/stderr" || fail "make-users $bad gave no reason"
  [[ ! -e $scratch/BAD.DAT ]] || fail "make-users $bad wrote a file"
done

echo "-- marvol on the generated file"
printf 'smoke\r\n%s/\r\nTOWNS\r\n0\r\nend\r\n' "$scratch" >"$scratch/MARVOL.CFG"
marvol=$(realpath "$marvol")
(cd "$scratch" && "$marvol" >"$scratch/console" 2>&1) ||
  { cat "$scratch/console" >&2; fail "marvol failed on the generated users file"; }
[[ -s $scratch/TOWNS.BBS ]] || fail "marvol wrote no bulletin"

echo "-- make-users and marvol with the current area-code table"
"$make_users" --users 5000 --towns 400 --seed 7 --area-codes 1996 --output "$scratch/1996.DAT" >/dev/null
cmp -s "$scratch/USERS.DAT" "$scratch/1996.DAT" || fail "--area-codes 1996 changed the file"
"$make_users" --users 5000 --towns 400 --seed 7 --area-codes current --force \
  --output "$scratch/USERS.DAT" >/dev/null
(cd "$scratch" && "$marvol" --area-codes current >"$scratch/console" 2>&1) ||
  { cat "$scratch/console" >&2; fail "marvol --area-codes current failed on the generated users file"; }
grep -q "Nova Scotia/P" "$scratch/TOWNS.BBS" || fail "the current table's regions are not in the bulletin"

if [[ $(sed -n 's/^MARVOL_BUILD_BENCH:BOOL=//p' "$build/CMakeCache.txt") == ON ]]; then
  [[ -x $bench ]] || fail "no $bench although MARVOL_BUILD_BENCH is on (libbenchmark-dev missing?)"
  echo "-- $bench, briefly"
  "$bench" --benchmark_min_time=0.01
fi
echo "-- bench/steps, once on 20,000 users"
steps=$(MARVOL_STEPS_USERS=20000 MARVOL_STEPS_TOWNS=1000 MARVOL_STEPS_RUNS=1 bench/steps) ||
  fail "bench/steps failed"
grep -q '^| users tallied | [0-9.]* | [0-9.]* |$' <<<"$steps" ||
  { echo "$steps" >&2; fail "bench/steps gave no time for the survey"; }
echo "-- 50-tools-bench-smoke passed"
