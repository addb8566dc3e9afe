#!/bin/sh
# Installs what is missing, builds Fobrent and runs every test, the GUI tests under Xvfb included.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
