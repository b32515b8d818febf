#!/usr/bin/env bash
# End-to-end check of the Windows programs under Wine (make-users, marvol and marvol-view), each
# against the Linux build on the same input. usage: tests/wine/e2e.sh LINUX_BUILD WINDOWS_BUILD
# WINEPREFIX should name a prefix of its own (the CI step makes one in the Windows build).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
wine=$root/cmake/wine-run.sh

fail() {
  echo "wine e2e: $*" >&2
  exit 1
}

for program in "$linux/tools/make-users" "$linux/src/run/marvol" "$windows/tools/make-users.exe" \
  "$windows/src/run/marvol.exe" "$windows/src/platform/hold.exe"; do
  [[ -f $program ]] || fail "no $program: build both first"
done
scratch=$(mktemp -d)
holder=
cleanup() {
  [[ -z $holder ]] || kill "$holder" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The DOS name Wine gives a directory of this machine (drive Z: is the root).
dos_name() { printf 'Z:%s' "${1//\//\\}"; }

# Runs marvol.exe in directory $1; its status, standard output and standard error are left in
# $1/status, $1/console and $1/reason.
run_windows_marvol() {
  local status=0
  (cd "$1" && "$wine" "$windows/src/run/marvol.exe" >console 2>reason) || status=$?
  echo "$status" >"$1/status"
}

echo "-- each program's --help names its text manual beside it, as the zip holds them"
for program in src/run/marvol src/view/marvol-view tools/make-users; do
  name=$(basename "$program")
  help=$("$wine" "$windows/$program.exe" --help) || fail "$name.exe --help failed"
  [[ $help == *"$name.txt"* ]] || fail "$name.exe --help does not name $name.txt: $help"
done

echo "-- make-users.exe writes the bytes make-users writes"
mkdir "$scratch/linux" "$scratch/windows"
users=(--users 3000 --towns 250 --seed 15 --excluded 0)
"$linux/tools/make-users" "${users[@]}" --output "$scratch/linux/USERS.DAT" >/dev/null
(cd "$scratch/windows" && "$wine" "$windows/tools/make-users.exe" "${users[@]}" --output USERS.DAT \
  >/dev/null)
cmp "$scratch/linux/USERS.DAT" "$scratch/windows/USERS.DAT" || fail "the users files differ"

echo "-- marvol.exe on the demo configuration writes the Linux bulletin, byte for byte"
cp "$root/demo/MARVOL.CFG" "$scratch/linux/"
cp "$root/demo/MARVOL.CFG" "$scratch/windows/"
(cd "$scratch/linux" && NO_COLOR=1 "$linux/src/run/marvol" >console) || fail "marvol failed"
run_windows_marvol "$scratch/windows"
[[ $(<"$scratch/windows/status") == 0 ]] ||
  fail "marvol.exe exited $(<"$scratch/windows/status"): $(<"$scratch/windows/reason")"
cmp "$scratch/linux/TOWNS.BBS" "$scratch/windows/TOWNS.BBS" || fail "the bulletins differ"
pages=$(grep -c '@CLS@' "$scratch/windows/TOWNS.BBS" || true)
((pages >= 3)) || fail "the bulletin has $pages pages; the check wants several"
grep -q 'Done\.\.\.' "$scratch/windows/console" || fail "no closing message: $(<"$scratch/windows/console")"
! grep -q $'\x1b' "$scratch/windows/console" || fail "escape sequences on a redirected output"
ls "$scratch/windows"/CITY*.DAT 2>/dev/null && fail "marvol.exe left its work files"

echo "-- --log: two runs append two dated lines, the summary line the console shows"
for night in 1 2; do
  (cd "$scratch/windows" && "$wine" "$windows/src/run/marvol.exe" --quiet --log marvol.log) ||
    fail "marvol.exe --log failed"
done
summary=$(tail -n 1 "$scratch/windows/console" | tr -d '\r')
log_lines=$(tr -d '\r' <"$scratch/windows/marvol.log" | grep -c -x -E \
  "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2} ${summary#* }" || true)
((log_lines == 2)) || fail "marvol.log does not hold two dated summary lines: $(<"$scratch/windows/marvol.log")"
rm "$scratch/windows/marvol.log"

echo "-- with the current table, a top list, a map and a CSV export: the same files again"
options=(--quiet --area-codes current --top 45 --map MAP --export TOWNS.csv)
mkdir "$scratch/linux-options" "$scratch/windows-options"
for side in linux windows; do
  cp "$scratch/$side/USERS.DAT" "$scratch/$side/MARVOL.CFG" "$scratch/$side-options/"
done
(cd "$scratch/linux-options" && "$linux/src/run/marvol" "${options[@]}") || fail "marvol failed"
(cd "$scratch/windows-options" && "$wine" "$windows/src/run/marvol.exe" "${options[@]}") ||
  fail "marvol.exe failed with ${options[*]}"
for file in TOWNS.BBS MAP.BBS; do
  cmp "$scratch/linux-options/$file" "$scratch/windows-options/$file" || fail "$file differs"
done
# The CSV's last column is the run's start time, which differs between two runs.
without_run_time() { sed -E 's/,[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z(\r?)$/\1/' "$1"; }
cmp <(without_run_time "$scratch/linux-options/TOWNS.csv") \
  <(without_run_time "$scratch/windows-options/TOWNS.csv") || fail "TOWNS.csv differs"
grep -q -E ',[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z'$'\r''$' \
  "$scratch/windows-options/TOWNS.csv" || fail "TOWNS.csv of marvol.exe has no run time"

echo "-- marvol-view.exe shows and converts the bulletin as marvol-view does"
viewer=$windows/src/view/marvol-view.exe
[[ -f $viewer ]] || fail "no $viewer"
"$linux/src/view/marvol-view" --no-pause "$scratch/linux/TOWNS.BBS" >"$scratch/linux/shown"
"$linux/src/view/marvol-view" --ansi "$scratch/linux/TOWNS.ANS" "$scratch/linux/TOWNS.BBS"
(cd "$scratch/windows" && "$wine" "$viewer" --no-pause TOWNS.BBS >shown &&
  "$wine" "$viewer" --ansi TOWNS.ANS TOWNS.BBS) || fail "marvol-view.exe failed"
cmp "$scratch/linux/shown" "$scratch/windows/shown" || fail "the text shown differs"
cmp "$scratch/linux/TOWNS.ANS" "$scratch/windows/TOWNS.ANS" || fail "the ANSI files differ"
rm "$scratch/windows/shown" "$scratch/windows/TOWNS.ANS"

echo "-- the DOS form of lines 2 and 3 (C:\\BBS\\ and C:\\BBS\\GEN\\TOWNS) and a CP437 directory name"
# Byte 0x82 is e-acute in code page 437: the directory is made under its Unicode name.
bbs=$scratch/bbs/G$'\u00e9'n
mkdir -p "$bbs/GEN" "$scratch/dos"
cp "$scratch/windows/USERS.DAT" "$bbs/"
printf 'dos form\r\n%s\\\r\n%s\\GEN\\TOWNS\r\n0\r\n\r\n' "$(dos_name "$scratch/bbs/G")"$'\x82'n \
  "$(dos_name "$scratch/bbs/G")"$'\x82'n >"$scratch/dos/MARVOL.CFG"
run_windows_marvol "$scratch/dos"
[[ $(<"$scratch/dos/status") == 0 ]] ||
  fail "marvol.exe exited $(<"$scratch/dos/status"): $(<"$scratch/dos/reason")"
cmp "$scratch/linux/TOWNS.BBS" "$bbs/GEN/TOWNS.BBS" || fail "the DOS-form bulletin differs"

echo "-- a missing users directory: the error exit, status 1 and its reason"
mkdir "$scratch/missing"
printf 'missing\r\n%s\\\r\nTOWNS\r\n0\r\n\r\n' "$(dos_name "$scratch/NOPE")" >"$scratch/missing/MARVOL.CFG"
run_windows_marvol "$scratch/missing"
[[ $(<"$scratch/missing/status") == 1 ]] || fail "status $(<"$scratch/missing/status"), not 1"
grep -q 'Error!' "$scratch/missing/console" || fail "no error exit: $(<"$scratch/missing/console")"
grep -q '^marvol: .*NOPE' "$scratch/missing/reason" || fail "reason: $(<"$scratch/missing/reason")"
echo "   $(<"$scratch/missing/reason")"
[[ ! -e $scratch/missing/TOWNS.BBS ]] || fail "a bulletin was written"

# hold.exe keeps a lock or an open file until its standard input ends; it says "held" first.
hold() {
  mkfifo "$scratch/hold-in"
  "$wine" "$windows/src/platform/hold.exe" "$@" <"$scratch/hold-in" >"$scratch/hold-out" &
  holder=$!
  exec 7>"$scratch/hold-in"
  for _ in $(seq 100); do
    grep -q held "$scratch/hold-out" 2>/dev/null && return
    sleep 0.1
  done
  fail "hold.exe $* did not take hold: $(cat "$scratch/hold-out")"
}
release() {
  exec 7>&-
  wait "$holder" || fail "hold.exe failed"
  holder=
  rm -f "$scratch/hold-in" "$scratch/hold-out"
}

echo "-- a second run while another holds the work directory, whose lock file cannot be deleted or renamed: status 1 naming the holder, no file touched"
# Name, size and time of change of every file but the run's console and status.
listing() {
  find "$1" -maxdepth 1 -type f -not -name status -not -name console -not -name reason \
    -printf '%f %s %T@\n' | sort
}
before=$(listing "$scratch/windows")
hold lock "$(dos_name "$scratch/windows")"
# A clean-up job (or a sysop taking it for a stale lock) cannot take the held lock file away.
lock_file="$(dos_name "$scratch/windows")\\MARVOL.LCK"
"$wine" cmd /c del /f /a:h "$lock_file" >/dev/null 2>&1 || true
"$wine" cmd /c ren "$lock_file" OLD.LCK >/dev/null 2>&1 || true
[[ -f $scratch/windows/MARVOL.LCK && ! -e $scratch/windows/OLD.LCK ]] ||
  fail "the held lock file was deleted or renamed"
run_windows_marvol "$scratch/windows"
release
[[ $(<"$scratch/windows/status") == 1 ]] || fail "status $(<"$scratch/windows/status"), not 1"
grep -q 'another run holds it: process [0-9]*, for [0-9]' "$scratch/windows/reason" ||
  fail "reason: $(<"$scratch/windows/reason")"
echo "   $(<"$scratch/windows/reason")"
after=$(listing "$scratch/windows")
[[ $after == "$before" ]] || fail "the refused run changed the directory: $before => $after"

echo "-- a bulletin that cannot be replaced (a caller is reading it): the old one stays, no temporary file"
cp "$scratch/windows/TOWNS.BBS" "$scratch/earlier.BBS"
hold open "$(dos_name "$scratch/windows/TOWNS.BBS")"
run_windows_marvol "$scratch/windows"
release
[[ $(<"$scratch/windows/status") == 1 ]] || fail "status $(<"$scratch/windows/status"), not 1"
grep -q 'TOWNS.BBS' "$scratch/windows/reason" || fail "reason: $(<"$scratch/windows/reason")"
echo "   $(<"$scratch/windows/reason")"
cmp "$scratch/earlier.BBS" "$scratch/windows/TOWNS.BBS" || fail "the earlier bulletin changed"
left=$(cd "$scratch/windows" && ls | grep -v -x -e MARVOL.CFG -e USERS.DAT -e TOWNS.BBS \
  -e 'CITY[12]\?.DAT' -e status -e console -e reason || true)
[[ -z $left ]] || fail "files left beside the bulletin: $left"

echo "-- a lock file another program holds open: status 1 saying so, the bulletin as it was"
: >"$scratch/windows/MARVOL.LCK"
hold open "$(dos_name "$scratch/windows/MARVOL.LCK")"
run_windows_marvol "$scratch/windows"
release
rm "$scratch/windows/MARVOL.LCK"
[[ $(<"$scratch/windows/status") == 1 ]] || fail "status $(<"$scratch/windows/status"), not 1"
grep -q 'MARVOL.LCK: is held open by another program' "$scratch/windows/reason" ||
  fail "reason: $(<"$scratch/windows/reason")"
echo "   $(<"$scratch/windows/reason")"
cmp "$scratch/earlier.BBS" "$scratch/windows/TOWNS.BBS" || fail "the bulletin changed"

echo "-- wine e2e passed"
