#!/usr/bin/env bash
# Installs what is missing, then configures and builds qz20 in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ20_WARNINGS_AS_ERRORS=ON
fi
cmake --build build -j2
