#!/bin/sh
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: apt-get runs only when something is missing.
set -eu
PKGS="cmake ninja-build g++ make pkg-config
qt6-base-dev qt6-base-dev-tools libgl-dev qt6-httpserver-dev qt6-websockets-dev chromium
libgtest-dev libgmock-dev libbenchmark-dev
clang libclang-rt-14-dev clang-format cmake-format
xvfb xauth fonts-dejavu-core
dpkg-dev fakeroot file lintian desktop-file-utils librsvg2-bin help2man gzip
tftpd-hpa tftp-hpa curl iproute2 util-linux python3"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "deps: installing$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# tftpd-hpa's post-install tries to start a service; that is harmless where none can start.
$SUDO apt-get install -y -qq --no-install-recommends $missing
