#!/usr/bin/env bash
# The X server goes away under a running Zeq: the program must end by
# itself, with its profile saved, both while a start-up box is open and in
# its main loop. The built program runs as a process in a fresh program
# directory on an X server of this test's own, which the test then kills.
#
#   lost_display_test.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin=$1
src=$2
command -v Xvfb >/dev/null || { echo "Xvfb is not installed; skipped"; exit 77; }

work=$(mktemp -d)
xvfb=""
zeq=""
cleanup() {
  for p in $zeq $xvfb; do kill -9 "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/boxes.log" ] && sed 's/^/  box: /' "$work/boxes.log"; exit 1; }

for f in zeq libos2.so zeqhook.so doscall1.so zeq.hlp; do
  cp "$bin/$f" "$work/" || fail "missing $bin/$f"
done
cp "$src/resources/zeq/example.cfg" "$work/zeq.cfg"
mkdir -m 700 -p "$work/rt"

start_server() {
  rm -f "$work/fd"
  mkfifo "$work/fd"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/fd" >/dev/null 2>&1 &
  xvfb=$!
  local num=""
  read -r -t 15 num <"$work/fd" || true
  [ -n "$num" ] || fail "Xvfb did not start"
  export DISPLAY=":$num"
}

start_zeq() {
  rm -f "$work/boxes.log"
  (cd "$work" && exec env OS2_DRIVER=x11 XDG_RUNTIME_DIR="$work/rt" OS2_MSGBOX_LOG="$work/boxes.log" \
     ./zeq >"$work/zeq.out" 2>&1) &
  zeq=$!
}

# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
  local n=$1
  shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
box_open() { grep -q "$1" "$work/boxes.log" 2>/dev/null; }
ended() { ! kill -0 "$zeq" 2>/dev/null; }
overview_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Zeq Overview"'; }
end_server_and_wait() {
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  xvfb=""
  wait_for 150 ended || fail "$1: zeq still runs 15 s after the server went away"
  wait "$zeq" 2>/dev/null
  zeq=""
}

# 1. A first start: the box about the missing profile is open when the
# server goes. The close question that follows can only take its default.
start_server
start_zeq
wait_for 150 box_open "Can't load configuration data" || fail "first start: no profile box"
end_server_and_wait "start-up box"
[ -f "$work/zeq.ini" ] || fail "start-up box: the profile was not saved"
box_open "Are you sure you want to close Zeq?" || fail "start-up box: the close was not asked"
echo "ok: lost during a start-up box: ended, profile saved"

# 2. Running in the main loop, again from a first start: the start-up
# boxes are answered with Enter, as a user would.
rm -f "$work/zeq.ini"
start_server
start_zeq
for _ in $(seq 100); do
  overview_shown && break
  # A shown box only (a frame named so may exist unmapped), and a focus
  # wait that cannot hang the loop.
  box=$(xdotool search --onlyvisible --name '^Zeq: ' 2>/dev/null | head -1)
  [ -n "$box" ] && timeout 2 xdotool windowfocus --sync "$box" key Return 2>/dev/null
  sleep 0.1
done
overview_shown || fail "main loop: the overview never came"
sleep 0.5
end_server_and_wait "main loop"
[ -f "$work/zeq.ini" ] || fail "main loop: the profile was not saved"
echo "ok: lost in the main loop: ended, profile saved"
