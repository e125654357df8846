#!/usr/bin/env bash
# Builds the Debian package, build/qz20_VERSION_ARCH.deb (its debug symbols in
# build/qz20-dbgsym_VERSION_ARCH.ddeb), and checks it with lintian, which must
# find nothing. With --install, also installs it with apt-get and checks that
# the installed programs run and that their manual pages show.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
rm -f build/qz20_*.deb build/qz20-dbgsym_*.ddeb
(cd build && cpack -G DEB)
package="$(ls build/qz20_*.deb)"
debug_symbols="$(ls build/qz20-dbgsym_*.ddeb)"
echo "Package: $package (debug symbols: $debug_symbols)"

# No error, no warning, on either package.
lintian_options=(--fail-on error,warning)
[ "$(id -u)" -eq 0 ] && lintian_options+=(--allow-root)
lintian "${lintian_options[@]}" "$package" "$debug_symbols"
echo "lintian finds nothing to report."

if [ "${1:-}" = "--install" ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "./$package"
  /usr/bin/qz20-cli --version
  /usr/bin/qz20-cli info /usr/share/doc/qz20/examples/sample.mot > /dev/null
  /usr/bin/qz20-sim --help > /dev/null
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/qz20 --version
  /usr/bin/qz20-station --help > /dev/null
  test -f /usr/share/applications/qz20.desktop
  test -f /usr/share/applications/qz20-station.desktop
  test -f /usr/share/icons/hicolor/128x128/apps/qz20.png
  test -f /usr/share/doc/qz20/examples/70-qz20.rules
  # Every program of the package has its manual page.
  for program in $(dpkg -L qz20 | sed -n 's|^/usr/bin/||p'); do
    page="/usr/share/man/man1/$program.1.gz"
    if [ ! -f "$page" ]; then
      echo "No manual page $page: is /usr/share/man excluded by a path-exclude in /etc/dpkg/dpkg.cfg.d?"
      exit 1
    fi
    man -P cat "$program" | grep -q "^EXIT STATUS" || {
      echo "man $program shows no exit statuses"
      exit 1
    }
  done
  # The window starts and stays up until it is stopped.
  status=0
  QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/qz20 || status=$?
  [ "$status" -eq 124 ] || { echo "qz20 ended with $status"; exit 1; }
  echo "The installed package runs."
fi
