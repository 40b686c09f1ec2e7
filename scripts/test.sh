#!/usr/bin/env bash
# Set up (install what is missing, build) and run every test; non-zero exit on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${CLAVORA_BUILD_DIR:-build}" --output-on-failure --timeout 600 -j2
