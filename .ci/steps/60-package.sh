#!/usr/bin/env bash
# Builds the Debian package from the Release build in build/, checks what it holds, installs it
# with apt-get as the README does, runs the installed programs and reads the installed manual
# page, then removes the package again. Any failure exits non-zero. MARVOL_BUILD names another build directory.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${MARVOL_BUILD:-build}

fail() {
  echo "60-package: $*" >&2
  exit 1
}

[[ $(id -u) -eq 0 ]] || fail "apt-get install needs root"
[[ -f $build/CPackConfig.cmake ]] || fail "no $build/CPackConfig.cmake: configure $build first"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build"/CMakeCache.txt)
[[ -n $version ]] || fail "no project version in $build/CMakeCache.txt"

echo "-- cpack -G DEB"
rm -f "$build"/marvol_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/marvol_"$version"_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no marvol_${version}_*.deb"
deb=${debs[0]}

echo "-- $deb"
dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
names=$(awk '{print $NF}' <<<"$contents")
for path in ./usr/bin/marvol ./usr/bin/marvol-view ./usr/bin/make-users \
  ./usr/share/doc/marvol/MARVOL.CFG ./usr/share/doc/marvol/copyright; do
  grep -qx -- "$path" <<<"$names" || fail "$deb does not hold $path"
done
for page in marvol marvol-view make-users; do
  grep -qE -- "^\./usr/share/man/man1/$page\.1(\.gz)?$" <<<"$names" ||
    fail "$deb does not hold the manual page $page(1)"
done

# The dependencies come from the binaries: libansilove1 exactly when marvol-view links it.
depends=$(dpkg-deb --field "$deb" Depends)
if readelf -d "$build"/src/view/marvol-view | grep -q 'NEEDED.*libansilove'; then
  grep -q 'libansilove1' <<<"$depends" || fail "marvol-view links libansilove, Depends lacks it"
else
  grep -q 'libansilove' <<<"$depends" && fail "Depends names libansilove, marvol-view does not link it"
fi

# Debian container images often tell dpkg to drop manual pages and documents
# (path-exclude in /etc/dpkg/dpkg.cfg.d/). Options given on the command line come after those
# files, and the last matching filter wins, so these re-include this package's pages and files.
if grep -hs '^path-exclude' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
  echo "-- dpkg has the path filters above; re-including marvol's manual pages and documents"
fi
remove() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' marvol 2>/dev/null || true)
  if [[ -n $status && $status != not-installed && $status != config-files ]]; then
    echo "-- dpkg -r marvol"
    dpkg -r marvol
  fi
}
# Whatever happens from here on, the package does not stay on the machine.
trap remove EXIT
echo "-- apt-get install ./$(basename "$deb")"
# apt-get takes a local package by a path with a slash in it; it fetches only what is missing.
apt-get install -y -q --no-install-recommends \
  -o DPkg::Options::=--path-include='/usr/share/man/man1/*' \
  -o DPkg::Options::=--path-include='/usr/share/doc/marvol/*' "$(realpath "$deb")"

[[ $(command -v marvol) == /usr/bin/marvol ]] || fail "marvol is not /usr/bin/marvol on PATH"
installed_version=$(/usr/bin/marvol --version)
echo "$installed_version"
[[ $installed_version == "marvol $version" ]] || fail "installed marvol --version says '$installed_version'"
for page in marvol marvol-view make-users; do
  where=$(man -w "$page") || fail "man -w $page finds no page"
  echo "man -w $page: $where"
  [[ $where == /usr/share/man/man1/$page.1* ]] || fail "man -w $page gives $where"
  warnings=$(MANWIDTH=80 man --warnings "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings $page: $warnings"
done
grep -q $'\r$' /usr/share/doc/marvol/MARVOL.CFG || fail "installed MARVOL.CFG has no CR LF line ends"
grep -q 'MIT' /usr/share/doc/marvol/copyright || fail "the installed copyright file names no MIT licence"
for program in marvol make-users; do
  example=$(/usr/bin/$program --help | tail -n 1)
  [[ $example == "Example configuration: /usr/share/doc/marvol/MARVOL.CFG" ]] ||
    fail "the installed $program --help ends '$example'"
done

# One run of the installed programs together, in a scratch directory.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; remove' EXIT
(
  cd "$scratch"
  printf 'package check\r\n\r\nTOWNS\r\n0\r\n\r\n' >MARVOL.CFG
  /usr/bin/make-users --users 300 --towns 40 --seed 7 --output USERS.DAT
  NO_COLOR=1 /usr/bin/marvol >console.txt
  [[ -s TOWNS.BBS ]] || fail "the installed marvol wrote no bulletin"
  ls CITY*.DAT 2>/dev/null && fail "the installed marvol left work files"
  /usr/bin/marvol-view --no-pause TOWNS.BBS >/dev/null
  /usr/bin/marvol-view --html TOWNS.html TOWNS.BBS
  [[ -s TOWNS.html ]] || fail "the installed marvol-view wrote no HTML page"
)

trap 'rm -rf "$scratch"' EXIT
remove
[[ ! -e /usr/bin/marvol ]] || fail "/usr/bin/marvol is still there after dpkg -r"

if command -v lintian >/dev/null; then
  echo "-- lintian (for information; its findings do not fail the step)"
  lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true
fi
echo "-- package step passed"
