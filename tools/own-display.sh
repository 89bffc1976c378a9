#!/bin/sh
# Runs a command on a virtual X display of its own (Xvfb), then ends the
# display: own-display.sh [--screen WxHxD] command [arguments].
#
# Each window test runs this way, so that the window tests run side by side
# like the other tests: no other test's window covers a picture taken of
# the screen, and the clipboard, the window manager's state and the
# settings folder (XDG_CONFIG_HOME, a temporary folder removed at the end)
# are the test's own. Xvfb picks a free display number itself (-displayfd),
# so that displays started at the same time never take the same number, as
# `xvfb-run -a` can. The command's exit status is the script's.
set -u

screen=1600x1000x24
if [ "${1:-}" = "--screen" ]; then
  screen=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [--screen WxHxD] command [arguments]" >&2
  exit 2
fi

# Listing the tests (ctest's discovery at build time) opens no window, and
# the build does not need Xvfb installed.
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then
    exec "$@"
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX") || exit 1
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap 'finish; exit 1' HUP INT TERM

# Xvfb writes its display number to the pipe once it accepts clients; if it
# cannot start, the pipe closes empty.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
number=
read -r number <"$work/display"
if [ -z "$number" ]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  server=
  finish
  exit 1
fi

mkdir "$work/config"
DISPLAY=":$number" XDG_CONFIG_HOME="$work/config" "$@"
status=$?
finish
exit $status
