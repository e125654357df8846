#!/usr/bin/env bash
# Installs everything qz20 needs on Debian 12, now and for the later tools:
# compiler, CMake, Qt 6 (base and serial port; its translation tools, lupdate
# and lrelease, and Qt's own Italian words), CLI11 (the programs' arguments),
# GoogleTest, Google Benchmark, srecord (srec_cat makes the test fixtures), Xvfb
# for screenshots, time and python3 for the benchmarks, clang and its runtime
# for the fuzzer, help2man for the manual pages; for the Debian package, file
# (CPack runs it on every file), lintian and man-db; libpq (the central
# record's client) and the PostgreSQL server that the tests, the benchmarks and
# the factory demo start for themselves; Qt's HTTP server for the supervisor's page (its
# CMake package needs the WebSockets one, which Debian does not pull in), and
# the headless Chromium and wrk that test and measure the page.
# Safe to run twice: it does nothing when every package is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  srecord
  xvfb xauth
  time python3
  clang libclang-rt-14-dev
  help2man file lintian man-db
  libpq-dev postgresql
  qt6-httpserver-dev qt6-websockets-dev
  chromium wrk
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
