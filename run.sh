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

if [ ! -x build/release/Brevitane ]; then
    echo "[run.sh]: The engine and its benchmarks are built, but the game entry is not built yet: there is no game to start."
    exit 0
fi

# The game runs on an assembled copy of the content, never on the source tree. From its working
# folder Game/Bin/Run it reads the configuration at ../../Assets//Data/GameConfig.json and finds the
# asset root through ../ContentSource.txt.
GAME_ROOT=build/release/Game
rm -rf "$GAME_ROOT/Assets"
mkdir -p "$GAME_ROOT/Bin/Run"
cp -r Assets "$GAME_ROOT/Assets"
echo "../../Assets/" > "$GAME_ROOT/Bin/ContentSource.txt"
cd "$GAME_ROOT/Bin/Run"

if [ -z "${DISPLAY:-}" ]; then
    echo "[run.sh]: No display found: running the game under Xvfb."
    # Nobody can click a message box there: start-up failures go to standard error instead.
    export BREVITANE_HEADLESS=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24" ../../../Brevitane
fi
exec ../../../Brevitane
