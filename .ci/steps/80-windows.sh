#!/usr/bin/env bash
# The Windows programs: cross-builds them with MinGW-w64 (the README's command), runs the unit
# tests under Wine, checks the programs end to end under Wine against the Linux Release build in
# build/ (tests/wine/e2e.sh), and builds the zip with cpack, checking what it holds. Any failure
# exits non-zero. MARVOL_BUILD names another Linux build.
set -euo pipefail
cd "$(dirname "$0")/../.."
linux=${MARVOL_BUILD:-build}
windows=build-win64

fail() {
  echo "80-windows: $*" >&2
  exit 1
}

# A Wine prefix of the build's own, set up once here (a few seconds), and one Wine server for the
# whole step instead of one for every program. Both start with their output away from this
# step's: Wine's background services live on and would keep a test runner's pipes open.
export WINEPREFIX=$PWD/$windows/wine-prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# (-p fails when a server of this prefix runs already, which serves as well.)
/usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1 || true
trap '/usr/lib/wine/wineserver64 -k 2>/dev/null || true' EXIT
cmake/wine-run.sh wineboot --init </dev/null >/dev/null 2>&1

echo "-- cross-build"
SECONDS=0
cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DMARVOL_WERROR=ON
cmake --build "$windows"
echo "-- built in ${SECONDS}s"

for program in marvol.exe marvol-view.exe make-users.exe; do
  found=$(find "$windows/src" "$windows/tools" -name "$program")
  [[ -n $found ]] || fail "no $program"
  # Self-contained: the only DLLs it loads are Windows' own.
  dlls=$(x86_64-w64-mingw32-objdump -p "$found" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  extra=$(grep -v -x -e kernel32.dll -e msvcrt.dll -e 'api-ms-win-.*' -e user32.dll \
    -e advapi32.dll <<<"$dlls" || true)
  [[ -z $extra ]] || fail "$program needs DLLs beside it: $extra"
done

echo "-- unit tests under Wine"
SECONDS=0
ctest --test-dir "$windows" --output-on-failure -j "$(nproc)"
echo "-- unit tests in ${SECONDS}s"

echo "-- end to end under Wine"
SECONDS=0
tests/wine/e2e.sh "$linux" "$windows"
echo "-- end to end in ${SECONDS}s"

echo "-- cpack -G ZIP"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows"/CMakeCache.txt)
rm -f "$windows"/marvol-*-win64.zip
(cd "$windows" && cpack -G ZIP)
zip=$windows/marvol-$version-win64.zip
[[ -f $zip ]] || fail "cpack made no $zip"
python3 - "$zip" <<'PYTHON'
import sys, zipfile
path = sys.argv[1]
names = zipfile.ZipFile(path).namelist()
print("\n".join(names))
# Everything at the top: the zip unpacks into the directory the run works in.
wanted = ["marvol.exe", "marvol-view.exe", "make-users.exe", "README.md", "LICENSE.txt",
          "MARVOL.CFG", "marvol.txt", "marvol-view.txt", "make-users.txt"]
missing = [name for name in wanted if name not in names]
if missing:
    sys.exit(f"80-windows: {path} lacks {missing} at its top")
manual = zipfile.ZipFile(path).read("marvol.txt")
if b"\r\n" not in manual or b"\x08" in manual or b"marvol" not in manual:
    sys.exit("80-windows: marvol.txt is not the manual as plain text with CR LF line ends")
config = zipfile.ZipFile(path).read("MARVOL.CFG")
lines = config.split(b"\r\n")
if b"\n" in b"".join(lines) or lines[-1] != b"" or len(lines) != 6:
    sys.exit(f"80-windows: MARVOL.CFG is not five lines ended by CR LF: {config!r}")
if lines[1] != b"C:\\BBS\\" or lines[2] != b"C:\\BBS\\GEN\\TOWNS":
    sys.exit(f"80-windows: MARVOL.CFG lines 2 and 3 are not the DOS example: {config!r}")
PYTHON
echo "-- Windows step passed"
