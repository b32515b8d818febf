#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs them side by side, each for MARVOL_FUZZ_SECONDS
# (default 60) from its seed corpus. A crash, a sanitizer report, a leak or a hang fails the step;
# the input that caused it is printed in base64. Prints each target's executions.
set -euo pipefail
repo=$(pwd)
seconds=${MARVOL_FUZZ_SECONDS:-60}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMARVOL_FUZZ=ON -DMARVOL_BUILD_TESTS=OFF -DMARVOL_BUILD_BENCH=OFF -DMARVOL_WERROR=ON >/dev/null
cmake --build build-fuzz --target marvol_fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

names=()
pids=()
for fuzzer in build-fuzz/tests/fuzz/*_fuzz; do
  name=$(basename "$fuzzer")
  names+=("$name")
  mkdir -p "$scratch/$name/tmp" "tests/fuzz/corpus-run/$name"
  (
    cd "$scratch/$name"
    TMPDIR="$scratch/$name/tmp" "$repo/$fuzzer" -max_total_time="$seconds" -max_len=8192 \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$scratch/$name/" \
      "$repo/tests/fuzz/corpus-run/$name" "$repo/tests/fuzz/corpus/$name" >log 2>&1
  ) &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log="$scratch/$name/log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if ((status == 0)); then
    echo "fuzz $name: ${runs:-?} executions in ${seconds} s, no crash"
  else
    failed=1
    echo "fuzz $name: FAILED (exit status $status) after ${runs:-?} executions"
    tail -n 60 "$log"
    for artifact in "$scratch/$name"/crash-* "$scratch/$name"/leak-* "$scratch/$name"/timeout-* \
      "$scratch/$name"/oom-*; do
      [[ -e $artifact ]] || continue
      echo "-- $(basename "$artifact") (base64):"
      base64 "$artifact"
    done
  fi
done
exit "$failed"
