#!/usr/bin/env bash
# A packager's build without GoogleTest: configuring as if libgtest-dev were missing must say the
# tests are off and still build and run all three programs. Any failure exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
  echo "45-without-googletest: $*" >&2
  exit 1
}

build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
configure_log=$build/configure.log
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DMARVOL_WERROR=ON \
  >"$configure_log" 2>&1 || { cat "$configure_log" >&2; fail "configure failed without GoogleTest"; }
grep -q 'the tests are off' "$configure_log" || { cat "$configure_log" >&2; fail "configure did not say the tests are off"; }
cmake --build "$build" >/dev/null || fail "the build failed without GoogleTest"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build"/CMakeCache.txt)
for program in src/run/marvol src/view/marvol-view tools/make-users; do
  name=$(basename "$program")
  said=$("$build/$program" --version) || fail "$name --version failed"
  [[ $said == "$name $version" ]] || fail "$name --version says '$said'"
done
[[ ! -e $build/tests/e2e ]] || fail "the end-to-end tests were configured"
echo "-- 45-without-googletest passed"
