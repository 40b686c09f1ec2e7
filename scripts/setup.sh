#!/usr/bin/env bash
# Installs what is missing on a Debian/Ubuntu machine, then configures and builds Clavora.
#   CLAVORA_BUILD_DIR   build folder (default: build)
#   CLAVORA_CMAKE_ARGS  extra arguments for CMake's configure step
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-charts-dev
  libsqlite3-dev nlohmann-json3-dev libboost-locale-dev gettext libpixman-1-dev
  libbenchmark-dev
  clang libclang-rt-dev
  fonts-dejavu-core fonts-noto-color-emoji
  qpdf poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Clavora's set-up needs a Debian or Ubuntu system with apt-get." >&2
    echo "Please install these packages by hand, then run this command again:" >&2
    echo "  ${missing[*]}" >&2
    exit 1
  fi
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Installing packages needs root rights and sudo is not available: ${missing[*]}" >&2
      exit 1
    fi
    SUDO=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${CLAVORA_BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release ${CLAVORA_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR"
