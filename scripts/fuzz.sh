#!/usr/bin/env bash
# Builds the loader's libFuzzer target with clang in build-fuzz/ and runs it
# for SECONDS (default 120) from the seed corpus in fuzz/corpus. Inputs up to
# 1 MiB; an input that takes more than a second fails the run, as does any
# crash, sanitizer report or broken property of a load (fuzz/LoadProperties.h:
# every S2 byte placed or reported, every byte sent at its own address or
# reported, packets that carry exactly the areas, a missing end record said,
# no silent change from damaging one character of a data line). New interesting
# inputs collect in build-fuzz/corpus. A longer run: bash scripts/fuzz.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"

bash scripts/install-deps.sh
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CXX=clang++ cmake -S . -B build-fuzz -DQZ20_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build-fuzz -j2 --target qz20-fuzz-load

mkdir -p build-fuzz/corpus build-fuzz/findings
cd build-fuzz
./fuzz/qz20-fuzz-load -max_total_time="$seconds" -max_len=1048576 -timeout=1 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=findings/ \
  -dict=../fuzz/srecord.dict \
  corpus ../fuzz/corpus
