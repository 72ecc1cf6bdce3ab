#!/usr/bin/env bash
# One chapter of the recorded playthrough under an X server of its own (640 x 360; the game's
# window takes the desktop size), played twice by default: each run must pass without a diagnostic
# line, and two runs must log the same checkpoints and take byte-identical screenshots.
#   RunChapter.sh <runner> <plan> <from> <output folder> [runs]
set -u
runner=$1
plan=$2
from=$3
out=$4
runs=${5:-2}
chapter=$(basename "$plan" .json)

rm -rf "$out"
mkdir -p "$out"
Xvfb -displayfd 3 -screen 0 640x360x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
for _ in $(seq 1 100); do
    [ -s "$out/display" ] && break
    sleep 0.1
done
if [ ! -s "$out/display" ]; then
    echo "Playthrough $chapter: Xvfb did not start"
    cat "$out/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -n 1 "$out/display")"
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
# The chapters run side by side with the other tests: a renderer thread per core in each of them
# makes them wait on each other far more than they draw.
export LP_NUM_THREADS=4

for run in $(seq 1 "$runs"); do
    "$runner" --playthrough "$plan" --from "$from" --output "$out/run$run" 2>&1 | tee "$out/run$run.txt"
    [ "${PIPESTATUS[0]}" -eq 0 ] || exit 1
    # Xvfb has no vertical sync to turn on, and the lockstep wants none: that line is expected.
    if grep -E '^\[[^]]+\]: ' "$out/run$run.txt" | grep -v '^\[InitGlew\]: Vertical sync could not be turned on'; then
        echo "Playthrough $chapter: the game wrote the diagnostic lines above"
        exit 1
    fi
done

if [ "$runs" -lt 2 ]; then
    echo "Playthrough $chapter: one run passed"
    exit 0
fi
# The program frames differ with the loading screens' length; the rest must not.
strip() { sed -E 's/^frame [0-9]+: //' "$1"; }
if ! diff <(strip "$out/run1/$chapter.log") <(strip "$out/run2/$chapter.log"); then
    echo "Playthrough $chapter: the two runs logged different checkpoints"
    exit 1
fi
for shot in "$out/run1/$chapter"-*.png; do
    if ! cmp "$shot" "$out/run2/$(basename "$shot")"; then
        echo "Playthrough $chapter: $(basename "$shot") differs between the two runs"
        exit 1
    fi
done
echo "Playthrough $chapter: two runs, identical checkpoints and screenshots"
