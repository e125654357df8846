#!/usr/bin/env bash
# Builds the Debian package (build/qz20_VERSION_ARCH.deb). With --install, also
# installs it with apt-get and checks that the installed programs run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
(cd build && cpack -G DEB)
package="$(ls -t build/qz20_*.deb | head -n 1)"
echo "Package: $package"

if [ "${1:-}" = "--install" ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "./$package"
  /usr/bin/qz20-cli --version
  /usr/bin/qz20-cli info /usr/share/doc/qz20/examples/sample.mot > /dev/null
  /usr/bin/qz20-sim --help > /dev/null
  /usr/bin/qz20-station --help > /dev/null
  test -f /usr/share/applications/qz20.desktop
  test -f /usr/share/applications/qz20-station.desktop
  test -f /usr/share/icons/hicolor/128x128/apps/qz20.png
  # The window starts and stays up until it is stopped.
  status=0
  QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/qz20 || status=$?
  [ "$status" -eq 124 ] || { echo "qz20 ended with $status"; exit 1; }
  echo "The installed package runs."
fi
