#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a while under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails when a target finds a crash, a leak
# of the checks or a failed check; the input that did it is left in build-fuzz/artifacts/.
#   fuzz/run.sh [seconds per target, default 60] [target names...]
#   CLAVORA_FUZZ_BUILD_DIR   build folder (default: build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${1:-60}
shift || true
BUILD_DIR=${CLAVORA_FUZZ_BUILD_DIR:-build-fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz/run.sh needs clang++ (scripts/setup.sh installs it)." >&2
  exit 1
fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCLAVORA_FUZZ=ON \
  -DCLAVORA_BUILD_TESTS=OFF -DCLAVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --target clavora_fuzz

# Seeds: the test fixtures, the test catalogues compiled, the findings kept as regressions.
SEEDS="$BUILD_DIR/seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS"/{config,lesson,utf8,catalogue,archive,gif}
cp tests/data/config/* "$SEEDS/config/"
cp tests/data/lessons/* "$SEEDS/lesson/"
cp tests/data/archive/* "$SEEDS/archive/"
cp tests/data/config/* tests/data/lessons/* "$SEEDS/utf8/"
for po in tests/data/locale/*.po; do
  code=$(basename "$po" .po)
  msgfmt -o "$SEEDS/catalogue/$code.mo" "$po"
  msgfmt --no-hash -o "$SEEDS/catalogue/$code-nohash.mo" "$po"
done
for kind in config lesson utf8 catalogue archive gif; do
  if [ -d "tests/data/fuzz/$kind" ]; then
    cp tests/data/fuzz/"$kind"/* "$SEEDS/$kind/"
  fi
done

if (($#)); then
  TARGETS=("$@")
else
  TARGETS=()
  for src in fuzz/fuzz_*.cpp; do
    TARGETS+=("$(basename "$src" .cpp)")
  done
fi

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# The targets write a file or two per input, and saving config.json syncs to disk: in memory
# they run tens of times faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
mkdir -p "$BUILD_DIR/artifacts"
failed=()
for target in "${TARGETS[@]}"; do
  kind=${target#fuzz_}
  corpus="$BUILD_DIR/corpus/$kind"
  mkdir -p "$corpus"
  echo "== $target: ${SECONDS_PER_TARGET}s"
  # The growing corpus comes first, so what libFuzzer finds is kept for the next run.
  if ! "$BUILD_DIR/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=25 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$target-" \
      "$corpus" "$SEEDS/$kind" 2>"$BUILD_DIR/$target.log"; then
    failed+=("$target")
    tail -n 60 "$BUILD_DIR/$target.log" >&2
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$BUILD_DIR/$target.log" || true
done

if ((${#failed[@]})); then
  echo "Fuzzing found a fault in: ${failed[*]} (inputs in $BUILD_DIR/artifacts/)" >&2
  exit 1
fi
echo "Fuzzing found nothing."
