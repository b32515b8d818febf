#!/usr/bin/env bash
# The survey's threads under ThreadSanitizer: builds the survey's unit tests (the ring of chunks
# that the threads read and the parts of the tally take their users from) and the programs with
# clang's ThreadSanitizer, runs those tests, then marvol on a users file of many chunks of 2048
# users with a thread on every core, and checks that it writes the same bulletin as the build in
# build/ (MARVOL_BUILD names another). A race report, or any failure, exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/../.."
reference=${MARVOL_BUILD:-build}
tsan=build-tsan

fail() {
  echo "30-thread-sanitizer: $*" >&2
  exit 1
}

[[ -x $reference/src/run/marvol ]] || fail "no $reference/src/run/marvol: build $reference first"
cmake -S . -B "$tsan" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMARVOL_SANITIZE=thread -DMARVOL_BUILD_BENCH=OFF -DMARVOL_WERROR=ON >/dev/null
cmake --build "$tsan" --target tally_test hosts_test marvol make-users
# A report ends the process at once with status 66.
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"

echo "-- the survey's and the hosts' unit tests"
"$tsan/src/tally/tally_test" --gtest_brief=1 || fail "the survey's unit tests failed under ThreadSanitizer"
"$tsan/src/hosts/hosts_test" --gtest_brief=1 || fail "the hosts' unit tests failed under ThreadSanitizer"

echo "-- marvol on 50,000 users (25 chunks) with a thread on each of $(nproc) cores"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tsan" "$scratch/reference"
"$tsan/tools/make-users" --users 50000 --towns 3000 --seed 11 --output "$scratch/USERS.DAT" >/dev/null
for run in tsan reference; do
  printf 'race check\r\n%s/\r\nTOWNS\r\n0\r\n\r\n' "$scratch" >"$scratch/$run/MARVOL.CFG"
done
marvol=$(realpath "$tsan/src/run/marvol")
(cd "$scratch/tsan" && NO_COLOR=1 "$marvol" >console.txt 2>&1) ||
  { cat "$scratch/tsan/console.txt" >&2; fail "marvol failed under ThreadSanitizer"; }
marvol=$(realpath "$reference/src/run/marvol")
(cd "$scratch/reference" && NO_COLOR=1 "$marvol" >console.txt 2>&1) ||
  { cat "$scratch/reference/console.txt" >&2; fail "marvol of $reference failed"; }
cmp "$scratch/tsan/TOWNS.BBS" "$scratch/reference/TOWNS.BBS" ||
  fail "the bulletin under ThreadSanitizer differs from the one of $reference"
tail -n 1 "$scratch/tsan/console.txt"
echo "-- 30-thread-sanitizer passed"
