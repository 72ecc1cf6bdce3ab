#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over its seeds.
#   FUZZ_SECONDS: total time shared by all fuzzers (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc 2>/dev/null || echo 4)
TOTAL=${FUZZ_SECONDS:-60}

shopt -s nullglob
sources=(Tests/Fuzz/*Fuzzer.cpp)
if [ ${#sources[@]} -eq 0 ]; then
    echo "[run-fuzzers]: no fuzz targets"
    exit 0
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBREVITANE_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$JOBS"

per=$(( TOTAL / ${#sources[@]} ))
[ "$per" -ge 5 ] || per=5
for source in "${sources[@]}"; do
    name=$(basename "$source" .cpp)
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=Tests/Fuzz/Seeds/$name
    echo "[run-fuzzers]: $name for ${per}s"
    # Fuzzer output is long; keep it in a log and show its tail on failure.
    log=build/fuzz/$name.log
    if ! build/fuzz/Tests/Fuzz/"$name" -max_total_time="$per" -rss_limit_mb=2048 -timeout=10 \
            -artifact_prefix=build/fuzz/"$name"- "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "[run-fuzzers]: $name found a failure (input saved as build/fuzz/$name-*)"
        exit 1
    fi
    tail -n 1 "$log"
done
