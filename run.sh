#!/usr/bin/env bash
# Installs what is missing, builds the game, assembles the sample content and starts the game.
#   ./run.sh         build and play
#   ./run.sh bench   build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
JOBS=$(nproc 2>/dev/null || echo 4)

if [ "${1:-}" = "bench" ]; then
    bash Tools/install-deps.sh bench
else
    bash Tools/install-deps.sh run
fi

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBREVITANE_BENCH=ON >/dev/null
cmake --build build/release -j "$JOBS"

if [ "${1:-}" = "bench" ]; then
    shift
    if [ ! -x build/release/Bench/Bench ]; then echo "[run.sh]: No benchmarks are built yet."; exit 0; fi
    # The benchmark program runs 5 randomly interleaved repetitions of each benchmark unless told
    # otherwise, and ends with medians, spreads and the ratios against the baselines of the run.
    exec build/release/Bench/Bench "$@"
fi

# The build assembled the content in build/release/Game (Tools/ContentBuilder). The game runs on
# that copy, never on the source tree: from its working folder Game/Bin/Run it reads the
# configuration at ../../Assets//Data/GameConfig.json and finds the asset root through
# ../ContentSource.txt.
BUILD_DIR=$(pwd)/build/release
cd "$BUILD_DIR/Game/Bin/Run"

if [ -z "${DISPLAY:-}" ]; then
    SHOTS="$BUILD_DIR/Screenshots"
    echo "[run.sh]: No display found: running the game under Xvfb; a screenshot every 5 seconds goes to $SHOTS."
    # Nobody can click a message box there: start-up failures go to standard error instead.
    export BREVITANE_HEADLESS=1
    export BREVITANE_SCREENSHOT_DIR="$SHOTS"
    export BREVITANE_SCREENSHOT_SECONDS="${BREVITANE_SCREENSHOT_SECONDS:-5}"
    export LIBGL_ALWAYS_SOFTWARE="${LIBGL_ALWAYS_SOFTWARE:-1}"
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD_DIR/Brevitane"
fi
exec "$BUILD_DIR/Brevitane"
