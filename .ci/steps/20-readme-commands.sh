#!/usr/bin/env bash
# The README's two set-up commands, exactly as it prints them, in a fresh clone of this commit:
# the build-and-demo command, then the build-and-test command. They are taken from the README's
# "Set-up" section (its indented lines that start with tools/install-build-packages), so this
# check follows the README wherever it goes. Any failure exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
  echo "20-readme-commands: $*" >&2
  exit 1
}

mapfile -t commands < <(awk '
  /^## / { in_setup = ($0 == "## Set-up") }
  in_setup && /^    tools\/install-build-packages/ { sub(/^    /, ""); print }' README.md)
((${#commands[@]} == 2)) || fail "the README's Set-up section shows ${#commands[@]} commands, not 2"
[[ ${commands[0]} == *demo/run ]] || fail "the first command does not end in demo/run: ${commands[0]}"
[[ ${commands[1]} == *ctest* ]] || fail "the second command runs no ctest: ${commands[1]}"

clone=$(mktemp -d)
trap 'rm -rf "$clone"' EXIT
# The clone lies in a directory of mode 0700 (mktemp's), as one in /root or in a closed home
# directory does: tests that run a program as another account must copy it where that account
# may enter.
git clone -q . "$clone/marvol"
for command in "${commands[@]}"; do
  echo "-- $command"
  (cd "$clone/marvol" && bash -c "$command") >"$clone/out.log" 2>&1 ||
    { tail -n 40 "$clone/out.log" >&2; fail "failed: $command"; }
done
echo "-- 20-readme-commands passed"
