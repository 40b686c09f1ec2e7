#!/usr/bin/env bash
# Set up (install what is missing, build) and start Clavora.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec "./${CLAVORA_BUILD_DIR:-build}/clavora"
