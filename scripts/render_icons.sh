#!/usr/bin/env bash
# Renders the committed application icon sizes from the hand-written SVG (needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert -w "$size" -h "$size" org.clavora.Clavora.svg -o "${size}x${size}/org.clavora.Clavora.png"
done
