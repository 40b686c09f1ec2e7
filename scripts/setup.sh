#!/usr/bin/env bash
# Installs what is missing on a Debian/Ubuntu machine, then configures and builds Clavora.
#   CLAVORA_BUILD_DIR   build folder (default: build)
#   CLAVORA_CMAKE_ARGS  extra arguments for CMake's configure step
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-qpa-plugins qt6-charts-dev libqt6opengl6-dev
  qt6-translations-l10n
  libsqlite3-dev nlohmann-json3-dev libboost-locale-dev gettext libfontconfig-dev
  libbenchmark-dev
  libxkbcommon-dev libxkbregistry-dev xkb-data libx11-data libxcb1-dev
  clang libclang-rt-dev
  fonts-dejavu-core fonts-noto-color-emoji fonts-noto-core
  qpdf poppler-utils
  desktop-file-utils appstream dpkg-dev
)

# The tests run a second time under these comma-decimal locales.
LOCALES=(fr_FR.UTF-8 de_DE.UTF-8)

# `locale -a` writes fr_FR.utf8 for fr_FR.UTF-8.
have_locale() {
  local wanted
  wanted=$(printf '%s' "$1" | sed 's/\.UTF-8$/.utf8/')
  locale -a 2>/dev/null | grep -qixF "$wanted"
}

missing_locales=()
for l in "${LOCALES[@]}"; do
  have_locale "$l" || missing_locales+=("$l")
done
if ((${#missing_locales[@]})); then
  PACKAGES+=(locales)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Fills SUDO with what runs a command as root (nothing when we are root), or stops, saying what
# needed the rights.
SUDO=()
need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "$1 needs root rights and sudo is not available." >&2
      exit 1
    fi
    SUDO=(sudo)
  fi
}

if ((${#missing[@]})); then
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Clavora's set-up needs a Debian or Ubuntu system with apt-get." >&2
    echo "Please install these packages by hand, then run this command again:" >&2
    echo "  ${missing[*]}" >&2
    exit 1
  fi
  need_root "Installing packages (${missing[*]})"
  echo "Installing: ${missing[*]}"
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ((${#missing_locales[@]})); then
  need_root "Generating the locales ${missing_locales[*]}"
  echo "Generating locales: ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    line="$l UTF-8"
    pattern="^[#[:space:]]*${line//./\\.}[[:space:]]*$"
    if [ -f /etc/locale.gen ] && grep -qE "$pattern" /etc/locale.gen; then
      "${SUDO[@]}" sed -i -E "s/$pattern/$line/" /etc/locale.gen
    else
      echo "$line" | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${SUDO[@]}" locale-gen >/dev/null
  # Ubuntu's locale-gen does not read /etc/locale.gen; build what is still missing directly.
  for l in "${missing_locales[@]}"; do
    have_locale "$l" || "${SUDO[@]}" localedef -i "${l%%.*}" -c -f UTF-8 "$l"
  done
fi

BUILD_DIR=${CLAVORA_BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release ${CLAVORA_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR"
