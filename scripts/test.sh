#!/bin/sh
# Installs what is missing, builds Fobrent and runs every test, the GUI tests under Xvfb included.
set -eu
cd "$(dirname "$0")/.."
# What the tests use besides what building and running need.
TEST_TOOLS="libgtest-dev zip unzip python3 file
xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick openbox
desktop-file-utils appstream dpkg-dev groff-base"
# shellcheck disable=SC2086
./scripts/install-deps.sh $TEST_TOOLS
jobs=$(nproc)

# The unit tests once more under AddressSanitizer and UBSan, to catch memory faults early.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFOBRENT_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-asan -j"$jobs" --target fobrent_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ./build-asan/tests/fobrent_tests --gtest_brief=1

cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j"$jobs"
cd build
ctest --output-on-failure -j"$jobs" --timeout 600
