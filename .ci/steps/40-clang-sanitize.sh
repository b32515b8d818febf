#!/usr/bin/env bash
# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang:
# its sanitizers check some things GCC's do not (arithmetic on a null pointer, for one), and its
# warnings, errors here too, differ from GCC's.
set -euo pipefail
jobs=$(nproc)
cmake -S . -B build-clang-sanitize -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DMARVOL_SANITIZE=ON -DMARVOL_BUILD_BENCH=OFF >/dev/null
cmake --build build-clang-sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-clang-sanitize --output-on-failure -j "$jobs"
