#!/usr/bin/env bash
# Installs what is missing, builds, and shows what a download of the sample
# firmware (or of the file given) sends to the programmer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh >&2
firmware="${1:-examples/sample.mot}"
build/app/qz20-cli info "$firmware"
