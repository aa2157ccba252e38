#!/usr/bin/env bash
# A logout as the session manager does it: SIGTERM and the X server's end
# arrive together, again and again; then the server ends a few
# milliseconds after a desktop move was asked for. Every run must end by
# itself (no signal, no crash), with the profile saved. Last, desktop moves
# asked for while another program makes and ends windows quickly must
# all happen.
#
#   stress_test.sh BIN_DIR SOURCE_DIR [RUNS [XSTORM]]
set -uo pipefail
bin=$1
src=$2
runs=${3:-50}
xstorm=${4:-}
command -v Xvfb >/dev/null || { echo "Xvfb is not installed; skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipped"; exit 77; }

work=$(mktemp -d)
xvfb=""
zeq=""
clients=""
cleanup() {
  for p in $zeq $clients $xvfb; do kill -9 "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/boxes.log" ] && sed 's/^/  box: /' "$work/boxes.log"
  [ -f "$work/zeq.out" ] && sed 's/^/  out: /' "$work/zeq.out" | tail -20
  exit 1
}

for f in zeq libos2.so zeqhook.so doscall1.so zeq.hlp; do
  cp "$bin/$f" "$work/" || fail "missing $bin/$f"
done
cp "$src/resources/zeq/example.cfg" "$work/zeq.cfg"
mkdir -m 700 -p "$work/rt"

# A display number of its own, away from the low ones other servers on
# the machine come and go on.
start_server() {
  local n
  for _ in 1 2 3 4 5; do
    n=$((200 + RANDOM % 700))
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
      # Ours only when the display's lock names our server.
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 &&
         [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.05
    done
    kill -9 "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  done
  fail "Xvfb did not start"
}

# Every box takes its default at once (the closing question: yes).
start_zeq() {
  rm -f "$work/boxes.log" "$work/zeq.ini"
  (cd "$work" && exec env OS2_DRIVER=x11 XDG_RUNTIME_DIR="$work/rt" OS2_MSGBOX_LOG="$work/boxes.log" \
     OS2_MSGBOX_ANSWER=default ./zeq >"$work/zeq.out" 2>&1) &
  zeq=$!
}

wait_for() {
  local n=$1
  shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.05; done
  return 1
}
ended() { ! kill -0 "$zeq" 2>/dev/null; }
overview_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Zeq Overview"'; }

# Waits for the program's end and checks how it ended.
check_end() {
  local what=$1
  xvfb_gone
  wait_for 300 ended || fail "$what: zeq still runs 15 s after the logout"
  wait "$zeq"
  local st=$?
  zeq=""
  [ "$st" -lt 128 ] || fail "$what: zeq ended by signal $((st - 128))"
  [ -s "$work/zeq.ini" ] || fail "$what: the profile was not saved"
}
xvfb_gone() {
  for p in $clients; do kill -9 "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  clients=""
  wait "$xvfb" 2>/dev/null
  xvfb=""
}

# 1. SIGTERM and the server's end together.
for i in $(seq "$runs"); do
  start_server
  start_zeq
  wait_for 300 overview_shown || fail "run $i: the overview never came"
  sleep 0.$((RANDOM % 3))
  kill -TERM "$zeq"
  kill "$xvfb"
  check_end "run $i"
done
echo "ok: $runs logouts (SIGTERM and the server's end together): each ended by itself, profile saved"

# 2. The server ends 5 ms after a click at the screen's right edge (a
# desktop move of the real clients' windows, as the default desktop asks
# for it).
moves=$(( runs / 2 > 0 ? runs / 2 : 1 ))
for i in $(seq "$moves"); do
  start_server
  xlogo -geometry 200x150+100+100 >/dev/null 2>&1 &
  clients="$!"
  xclock -geometry 150x150+500+300 >/dev/null 2>&1 &
  clients="$clients $!"
  start_zeq
  wait_for 300 overview_shown || fail "move $i: the overview never came"
  sleep 0.3
  xdotool mousemove 500 400 2>/dev/null
  sleep 0.1
  xdotool mousemove 1023 400 click 1 2>/dev/null
  sleep 0.005
  kill "$xvfb"
  check_end "move $i"
done
echo "ok: $moves servers ended during a desktop move: each ended by itself, profile saved"

# 3. Desktop moves while another program makes and ends 5000 windows a
# second: every click at an edge moves the desktop, at the latest when
# the storm is over. The storm blows from before the first click until
# after the last one, however long the clicks take.
[ -n "$xstorm" ] || { echo "no xstorm given: the storm part is skipped"; exit 0; }
start_server
xlogo -geometry 200x150+100+100 >/dev/null 2>&1 &
clients="$!"
start_zeq
wait_for 300 overview_shown || fail "storm: the overview never came"
sleep 0.3
logo_x() { xwininfo -name xlogo 2>/dev/null | awk '/Absolute upper-left X/{print $4}'; }
logo_at() { [ "$(logo_x)" = "$1" ]; }
[ "$(logo_x)" = 100 ] || fail "storm: xlogo is not where it was put"
mkfifo "$work/storm"
"$xstorm" 5000 >"$work/storm" 2>"$work/storm.err" &
storm=$!
clients="$clients $storm"
exec 3<"$work/storm"
read -r -t 30 started <&3 && [ "$started" = "storm: running" ] || fail "storm: the storm did not begin"
# Right edge, left edge, and so on: the logo goes a screen left and back.
for i in 1 2 3 4 5 6; do
  if [ $((i % 2)) = 1 ]; then edge=1023; want=-924; else edge=0; want=100; fi
  xdotool mousemove 500 400 2>/dev/null
  sleep 0.1
  xdotool mousemove $edge 400 click 1 2>/dev/null
  t0=$(date +%s%N)
  wait_for 200 logo_at "$want" || {
    kill "$storm" 2>/dev/null
    fail "storm: click $i at x=$edge did not move the desktop (xlogo at $(logo_x), not $want)"
  }
  echo "storm: click $i moved the desktop after $(( ($(date +%s%N) - t0) / 1000000 )) ms"
done
kill -0 "$storm" 2>/dev/null || fail "storm: the storm ended before the clicks did"
kill -TERM "$storm"
wait "$storm"
st=$?
exec 3<&-
clients=${clients% $storm}
[ "$st" = 0 ] || fail "storm: the storm ended with status $st ($(cat "$work/storm.err"))"
cat "$work/storm.err"
kill -TERM "$zeq"
wait_for 300 ended || fail "storm: zeq did not end after SIGTERM"
wait "$zeq"
zeq=""
echo "ok: 6 desktop moves during a storm of 5000 windows a second, each applied"
