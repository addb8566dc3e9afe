#!/bin/sh
# Installs what is missing, builds Fobrent (without the tests) and starts it; arguments are
# passed on to the program.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"
exec ./build/fobrent "$@"
