#!/usr/bin/env bash
# The run's threads under ThreadSanitizer: builds the survey's unit tests (the ring of chunks
# that the threads read and the parts of the tally take their users from) and the programs with
# clang's ThreadSanitizer, runs those tests, then marvol on the users file of every host, each of
# many chunks of 2048 users, with a thread on every core, and checks that each run writes the same
# files as the build in build/ (MARVOL_BUILD names another). The native file has so many towns
# that its list lines pass 1 MiB, so the ranked list's second thread (the one that takes the page
# faults of the kept lines, bulletin/ranked_list.cc) runs too. A race report, or any failure,
# exits non-zero.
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

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# marvol from build $1 on the users of host $2 in $scratch/$2, in the directory $scratch/$2/$3.
run() {
  local marvol
  marvol=$(realpath "$1/src/run/marvol")
  mkdir "$scratch/$2/$3"
  printf 'race check\r\n%s/\r\nTOWNS\r\n0\r\n\r\n' "$scratch/$2" >"$scratch/$2/$3/MARVOL.CFG"
  local options=(--host "$2")
  # No Mystic install around the file to say its version.
  [[ $2 == mystic ]] && options+=(--mystic-version 1.10)
  (cd "$scratch/$2/$3" && NO_COLOR=1 "$marvol" "${options[@]}" >console.txt 2>&1) ||
    { cat "$scratch/$2/$3/console.txt" >&2; fail "marvol of $1 failed on the $2 file"; }
}

# Host, users, towns, the file make-users writes. 40,000 towns in 60,000 users give some 36,000
# list lines of 63 bytes: past the 1 MiB from which the second thread starts.
while read -r host users towns file; do
  echo "-- marvol --host $host on $users users in $towns towns with a thread on each of $(nproc) cores"
  mkdir "$scratch/$host"
  "$tsan/tools/make-users" --host "$host" --users "$users" --towns "$towns" --seed 11 \
    --output "$scratch/$host/$file" >/dev/null
  run "$tsan" "$host" tsan
  run "$reference" "$host" reference
  diff -r -x console.txt "$scratch/$host/tsan" "$scratch/$host/reference" ||
    fail "the files written under ThreadSanitizer from the $host file differ from those of $reference"
  tail -n 1 "$scratch/$host/tsan/console.txt"
done <<'HOSTS'
native 60000 40000 USERS.DAT
synchronet 30000 3000 user.tab
wwiv 30000 3000 user.lst
enigma 30000 3000 user.sqlite3
mystic 30000 3000 users.dat
HOSTS
# One list line of 63 bytes for each town the summary line counts.
towns=$(sed -n 's/.* counted, \([0-9]*\) towns.*/\1/p' "$scratch/native/tsan/console.txt")
((${towns:-0} * 63 >= 1024 * 1024)) ||
  fail "the native run's ${towns:-no} towns give too few list lines for the second thread"
echo "-- 30-thread-sanitizer passed"
