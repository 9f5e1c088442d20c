#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Meterlyn, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-svg-dev libgl-dev
    libemf2svg-dev libuemf-dev
    libpugixml-dev zlib1g-dev libssl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    xvfb xauth x11-utils fonts-dejavu-core python3
    # the parser the tests read the OpenMetrics output with
    python3-prometheus-client
    # checkers of the installed desktop files and of the Debian package (dpkg-shlibdeps is in
    # dpkg-dev, which build-essential brings)
    desktop-file-utils appstream shared-mime-info lintian
    # the desktop's own look-ups of the package file type the program registers (xdg-mime, and
    # gio, which xdg-mime asks on GNOME-like desktops)
    xdg-utils libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
