#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the programs need; does nothing when
# all of them are installed already. Runs as root, or through sudo for a normal user.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev libqt6sql6-mysql
  libmariadb-dev libmariadb3 mariadb-server mariadb-client
  libzip-dev libcurl4-openssl-dev libfreexl-dev libsodium-dev libssl-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2 poppler-utils xauth xvfb
  python3-aiosmtpd openssl zip unzip libxml2-utils
  # needed by the programs at run time: trusted certificates for encrypted mail, Qt's Hungarian texts
  ca-certificates qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || { echo "Installing packages needs root or sudo." >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Packages must not start a system database server as a side effect of installing.
policy=/usr/sbin/policy-rc.d
created_policy=
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
  "${sudo[@]}" chmod +x "$policy"
  created_policy=1
fi
trap '[ -n "$created_policy" ] && "${sudo[@]}" rm -f "$policy"' EXIT
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
