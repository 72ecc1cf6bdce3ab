#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer configurations and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 4)

bash Tools/install-deps.sh test

echo "== Build: Debug with AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DBREVITANE_SANITIZE="address;undefined" -DBREVITANE_TESTS=ON >/dev/null
cmake --build build/test -j "$JOBS"

# A private X server for the tests that need a display.
XVFB_PID=""
cleanup() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}
trap cleanup EXIT
for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        break
    fi
done
for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
    sleep 0.1
done

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [ -f "$ROOT/Tests/Support/lsan.supp" ]; then
    export LSAN_OPTIONS="suppressions=$ROOT/Tests/Support/lsan.supp:print_suppressions=0"
fi

echo "== Tests (unit) =="
ctest --test-dir build/test --output-on-failure -j "$JOBS" -L unit
# LeakSanitizer's stop-the-world tracer crashes now and then at the exit of programs that ran the
# X11 and OpenGL stack (its threads are still winding down), failing tests that passed; the tests
# with a display run without the leak check, AddressSanitizer and UBSan stay on.
echo "== Tests (gl, e2e) =="
ASAN_OPTIONS="detect_leaks=0:abort_on_error=0" ctest --test-dir build/test --output-on-failure -j "$JOBS" -L "gl|e2e"

echo "== Build: threaded tests with ThreadSanitizer =="
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DBREVITANE_SANITIZE=thread -DBREVITANE_TESTS=ON -DBREVITANE_THREAD_TESTS_ONLY=ON >/dev/null
cmake --build build/tsan -j "$JOBS"
# ThreadSanitizer cannot start on kernels with high address randomisation; turn it off for the run when allowed.
NO_ASLR=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    NO_ASLR=(setarch "$(uname -m)" -R)
fi
TSAN_OPTIONS="halt_on_error=1" "${NO_ASLR[@]}" ctest --test-dir build/tsan --output-on-failure -j "$JOBS" \
    --no-tests=ignore

echo "== Build: physics determinism tests in Release =="
cmake -S . -B build/determinism -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBREVITANE_TESTS=ON -DBREVITANE_DETERMINISM_TESTS_ONLY=ON >/dev/null
cmake --build build/determinism -j "$JOBS"
ctest --test-dir build/determinism --output-on-failure -j "$JOBS"

if [ -x Tools/run-fuzzers.sh ]; then
    echo "== Fuzzing =="
    bash Tools/run-fuzzers.sh
fi

echo "== All tests passed =="
