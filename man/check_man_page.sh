#!/bin/sh
# Usage: check_man_page.sh PAGE VERSION
# Fails when groff has any warning for PAGE (all warnings on, as man --warnings would show
# them), when the page's title line does not carry VERSION, or when it lacks the copyright line
# and the licence. Exits 77 (skipped) without groff.
page=$1
version=$2
if ! command -v groff >/dev/null 2>&1; then
  echo "groff is not installed: the manual page check is skipped (apt-get install groff-base)"
  exit 77
fi
warnings=$(LC_ALL=C.UTF-8 groff -ww -z -man -Tutf8 "$page" 2>&1) || {
  echo "$page: groff failed"
  echo "$warnings"
  exit 1
}
if [ -n "$warnings" ]; then
  echo "$page: groff warnings:"
  echo "$warnings"
  exit 1
fi
if ! grep -q "^\.TH .* \"[a-z-]* $version\"" "$page"; then
  echo "$page: the .TH line does not give version $version:"
  grep '^\.TH' "$page"
  exit 1
fi
if ! grep -q '^Copyright \\(co [0-9]* the marvol developers\.$' "$page" ||
  ! grep -q 'MIT licence' "$page"; then
  echo "$page: no copyright line of the marvol developers and the MIT licence"
  exit 1
fi
echo "$page: no warnings"
