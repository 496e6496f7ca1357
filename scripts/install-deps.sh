#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc
  qt6-image-formats-plugins libqt6svg6
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libtiff-dev libpng-dev libjpeg-dev zlib1g-dev
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-deu tesseract-ocr-ces tesseract-ocr-ita libleptonica-dev
  libsane-dev libsane1 sane-utils
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql postgresql
  sqlite3 clang libclang-rt-14-dev lld
  libssl-dev
  libx11-dev
  xvfb xauth
  libxml2-utils xsltproc
  python3
  fonts-dejavu-core fonts-urw-base35
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
