#!/bin/sh
# scripts/install-deps.sh as a user without root: through sudo when there is one, otherwise the
# apt-get line to run and a failure; nothing at all when every package is there.
. "$(dirname "$0")/lib.sh"
SCRIPT="$FOBRENT_SOURCE/scripts/install-deps.sh"

# stubs DIR INSTALLED SUDO: a PATH of its own, for a user with uid 1000 on whom dpkg-query
# reports every package installed or none, with or without sudo. Calls are logged to DIR/calls.
stubs() {
  mkdir -p "$1"
  ln -s "$(command -v grep)" "$1/grep"
  printf '#!/bin/sh\necho 1000\n' >"$1/id"
  if [ "$2" = yes ]; then
    printf '#!/bin/sh\nprintf "install ok installed"\n' >"$1/dpkg-query"
  else
    printf '#!/bin/sh\nexit 1\n' >"$1/dpkg-query"
  fi
  printf '#!/bin/sh\necho "apt-get $*" >>%s/calls\n' "$1" >"$1/apt-get"
  [ "$3" = no ] || printf '#!/bin/sh\necho "sudo $*" >>%s/calls\n' "$1" >"$1/sudo"
  chmod +x "$1"/*
}

run_case() {
  dir="$WORK/$1"
  stubs "$dir" "$2" "$3"
  code=0
  env PATH="$dir" /bin/sh "$SCRIPT" extra-tool >"$dir/out" 2>"$dir/err" || code=$?
  [ "$code" = "$4" ] || fail "$1: exit $code, expected $4; stderr: $(cat "$dir/err")"
}

run_case no-sudo no no 1
grep -qx '  apt-get update && apt-get install -y --no-install-recommends cmake .* extra-tool' \
  "$WORK/no-sudo/err" || fail "no sudo: no apt-get line to run: $(cat "$WORK/no-sudo/err")"
[ ! -e "$WORK/no-sudo/calls" ] || fail "no sudo: apt-get ran: $(cat "$WORK/no-sudo/calls")"

run_case sudo no yes 0
grep -q '^sudo apt-get update' "$WORK/sudo/calls" || fail "sudo: no update: $(cat "$WORK/sudo/calls")"
grep -q '^sudo apt-get install .* qt6-base-dev .* extra-tool$' "$WORK/sudo/calls" ||
  fail "sudo: no install: $(cat "$WORK/sudo/calls")"
! grep -q '^apt-get' "$WORK/sudo/calls" || fail "sudo: apt-get ran without sudo"

run_case all-there yes no 0
[ ! -e "$WORK/all-there/calls" ] || fail "nothing missing, yet: $(cat "$WORK/all-there/calls")"

# Building and running need no test tool.
for tool in libgtest-dev xvfb xdotool imagemagick openbox desktop-file-utils; do
  ! grep -qw "$tool" "$SCRIPT" || fail "install-deps.sh installs the test tool $tool"
done
echo "ok: install-deps.sh with sudo, without it, and with nothing missing"
