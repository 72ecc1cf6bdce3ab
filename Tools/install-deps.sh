#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
# Usage: Tools/install-deps.sh [run|test|bench]
set -euo pipefail

RUN_PACKAGES=(cmake ninja-build g++ pkg-config
    librttr-dev rapidjson-dev libstb-dev libglew-dev libglm-dev libfreetype-dev
    libsdl2-dev libsndfile1-dev libgl1-mesa-dri libegl-mesa0 fonts-dejavu-core
    xvfb xauth)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev)
# The measured reference of the physics benchmark; only `./run.sh bench` needs it.
BENCH_PACKAGES=(libbox2d-dev)

packages=("${RUN_PACKAGES[@]}")
if [ "${1:-run}" = "test" ]; then
    packages+=("${TEST_PACKAGES[@]}")
fi
if [ "${1:-run}" = "bench" ]; then
    packages+=("${BENCH_PACKAGES[@]}")
fi
# Benchmarks are built with the run configuration.
packages+=(libbenchmark-dev)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing+=("$p") ;;
    esac
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "[install-deps]: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
