#!/usr/bin/env bash
# Each board's section of the README's "Setting up a board", followed as its sysop would, in a
# scratch tree that stands for / : its `marvol --init` line, a users file of that host from
# make-users where the section's line 2 puts it, then its cron line as cron would run it (from
# another directory, the schedule left off). The run must succeed, write the bulletin and the
# map side by side in the directory of line 3, append to its --log, and say nothing with
# --quiet; the line must name the section's --host; and the board's event alternative must run
# marvol with the same arguments. Uses the programs of build/ (MARVOL_BUILD names another).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${MARVOL_BUILD:-build}
marvol=$PWD/$build/src/run/marvol
make_users=$PWD/$build/tools/make-users

fail() {
  echo "25-readme-boards: $*" >&2
  exit 1
}

[[ -x $marvol && -x $make_users ]] || fail "no $marvol or $make_users: build $build first"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# The lines of one section (### HEADING) of "## Setting up a board".
section() {
  awk -v heading="### $1" '
    /^## / { in_setup = ($0 == "## Setting up a board") }
    /^### / { in_section = in_setup && ($0 == heading); next }
    in_section' README.md
}

# A README path under the scratch root: every argument that starts with / is moved under it.
rooted() { sed -E "s#(^| |')/#\1$root/#g"; }

declare -A users_file=([native]=USERS.DAT [synchronet]=user.tab [wwiv]=user.lst
  [enigma]=user.sqlite3 [mystic]=users.dat)
checked=0
for heading in "The native host" Synchronet WWIV "ENiGMA½" Mystic; do
  text=$(section "$heading")
  [[ -n $text ]] || fail "no section \"### $heading\" under \"## Setting up a board\""
  init=$(grep -E '^    mkdir -p .* marvol --init ' <<<"$text" | head -n 1 | sed 's/^    //')
  cron=$(grep -E '^        30 4 \* \* \* cd ' <<<"$text" | head -n 1 | sed 's/^        //')
  [[ -n $init ]] || fail "$heading: no 'mkdir -p ... marvol --init' line"
  [[ -n $cron ]] || fail "$heading: no cron line '30 4 * * * cd ...'"
  host=$(sed -E 's/.* --host ([a-z]+).*/\1/' <<<"$init")
  [[ -n ${users_file[$host]:-} ]] || fail "$heading: --init names no known --host: $init"
  [[ $cron == *" --host $host "* ]] || fail "$heading: the cron line lacks --host $host: $cron"
  for option in --quiet --log --map; do
    [[ $cron == *" $option"* ]] || fail "$heading: the cron line lacks $option: $cron"
  done
  # The board's own event runs marvol as the cron line does.
  arguments=${cron#*/usr/bin/marvol }
  while read -r event; do
    [[ ${event#*/usr/bin/marvol } == "$arguments" ]] ||
      fail "$heading: the event runs '$event', the cron line '$arguments'"
  done < <(grep -oE '`(cd [^`]*&& (exec )?)?/usr/bin/marvol [^`]*`' <<<"$text" | tr -d '`')
  if [[ $host == enigma ]] && ! "$make_users" --host enigma --users 1 --output "$root/probe" \
    >/dev/null 2>&1; then
    echo "-- $heading: skipped, make-users was built without SQLite"
    continue
  fi

  echo "-- $heading"
  users_dir=$root$(sed -E 's/.* --users-dir ([^ ]+).*/\1/' <<<"$init")
  bulletin=$root$(sed -E 's/.* --bulletin ([^ ]+).*/\1/' <<<"$init")
  mkdir -p "$users_dir" "$(dirname "$bulletin")"
  "$make_users" --host "$host" --users 300 --towns 40 --output "$users_dir${users_file[$host]}" \
    >/dev/null
  # Mystic's version, which marvol reads from the install's mystic.dat above the data path.
  [[ $host != mystic ]] || printf '\x081.10 A11' >"$users_dir../mystic.dat"
  (cd "$root" && bash -c "$(rooted <<<"$init" | sed "s#&& marvol #\&\& $marvol #")") >/dev/null ||
    fail "$heading: failed: $init"
  command=$(rooted <<<"${cron#30 4 \* \* \* }" | sed "s#$root/usr/bin/marvol#$marvol#")
  out=$(cd / && bash -c "$command" 2>&1) || fail "$heading: the cron line failed: $cron: $out"
  [[ -z $out ]] || fail "$heading: the cron line wrote, so cron would mail: $out"
  map=$root$(sed -E 's/.* --map ([^ ]+).*/\1/' <<<"$cron")
  [[ $(dirname "$map") == "$(dirname "$bulletin")" ]] ||
    fail "$heading: the map ($map) is not beside the bulletin ($bulletin)"
  shopt -s nullglob
  written=("$bulletin".* "$map".*)
  shopt -u nullglob
  ((${#written[@]} >= 2)) || fail "$heading: no bulletin and map beside $bulletin"
  log=$root$(sed -E 's/.* --log ([^ ]+).*/\1/' <<<"$cron")
  grep -q " users\? read, " "$log" || fail "$heading: no summary line in $log"
  checked=$((checked + 1))
done
((checked >= 4)) || fail "only $checked board sections could be followed"
echo "-- 25-readme-boards passed ($checked boards)"
