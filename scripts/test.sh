#!/bin/sh
# Installs what is missing, builds Fobrent and runs every test, the GUI tests under Xvfb included:
# on the bare server and under openbox, and once more under AddressSanitizer.
set -eu
cd "$(dirname "$0")/.."
# What the tests use besides what building and running need; the corpus tests take their real
# documents from the manuals of the last four and their references from pandoc.
TEST_TOOLS="libgtest-dev zip unzip python3 file
xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick openbox
desktop-file-utils appstream dpkg-dev groff-base
lintian mandoc xdg-utils xclip mousepad
pandoc live-manual-epub live-manual-html nettle-dev nodejs-doc"
# shellcheck disable=SC2086
./scripts/install-deps.sh $TEST_TOOLS
jobs=$(nproc)

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The unit tests once more under AddressSanitizer and UBSan, to catch memory faults early.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFOBRENT_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 ./build-asan/tests/fobrent_tests --gtest_brief=1

cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)

# The GUI tests once more on the sanitized program, on the bare server: a memory fault or leak
# ends it with its own exit code, which no test expects, and leaves a report in $reports.
reports=$(pwd)/build-asan/sanitizer-reports
suppressions=$(pwd)/tests/gui/qt_leaks.supp
rm -rf "$reports"
mkdir -p "$reports"
if ! (cd build-asan &&
  ASAN_OPTIONS=detect_leaks=1:exitcode=86:log_path="$reports/report" \
    LSAN_OPTIONS=suppressions="$suppressions":print_suppressions=0 \
    ctest --output-on-failure -j"$jobs" --timeout 900 -L gui -E '^gui\.openbox\.'); then
  cat "$reports"/* 2>/dev/null || true
  exit 1
fi
if [ -n "$(ls -A "$reports")" ]; then
  cat "$reports"/*
  echo "the sanitizer reported faults in the GUI tests" >&2
  exit 1
fi
