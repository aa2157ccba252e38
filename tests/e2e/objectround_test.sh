#!/usr/bin/env bash
# Objects of the shell into Zeq's menu, the whole way round with the real
# programs on a real X server, driven by the pointer and the keyboard: the
# shell host shows its applications folder; the extractor object's window
# is opened and moved aside by its title bar; three program objects are
# dragged (mouse button 2) from the folder onto the extractor window, whose
# list shows them; Zeq's setup dialog is opened from the popup menu ("Config
# ~Menu"); the extractor's list is dragged onto the dialog's list; Save;
# the popup menu then holds the programs, and one chosen from it starts.
# Where windows and their lines are is read from the window-tree dumps of
# both programs (OS2_DUMP, SIGUSR1). Screenshots go to the artifact
# directory.
#
#   objectround_test.sh BIN_DIR ARTIFACT_DIR
set -uo pipefail
bin=$1
art=$2
variant=${ZEQ_E2E_WM:-bare}
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipped"; exit 77; }
command -v xlogo >/dev/null || { echo "xlogo is not installed; skipped"; exit 77; }

work=$(mktemp -d)
host="" zeq=""
cleanup() {
  # The programs Zeq started, then Zeq and the host.
  local kids=""
  [ -n "$zeq" ] && kids=$(pgrep -P "$zeq")
  for p in $kids $zeq $host; do kill "$p" 2>/dev/null; done
  for p in $zeq $host; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  import -window root "$art/objectround-failed-$variant.png" 2>/dev/null
  for f in host.log zeq.out boxes.log; do [ -s "$work/$f" ] && sed "s/^/  $f: /" "$work/$f"; done
  exit 1
}

. "$(dirname "$0")/hostlib.sh"
host_environment
export OS2_MSGBOX_LOG=$work/boxes.log
mkdir -p "$art" "$work/zeq"

# Three real programs, their windows named by the test.
entry "$work/home/applications/logo.desktop" $'Name=Round Logo\nExec=xlogo -title round-logo'
entry "$work/home/applications/eyes.desktop" $'Name=Round Eyes\nExec=xeyes -title round-eyes'
entry "$work/home/applications/term.desktop" $'Name=Round Terminal\nExec=xterm -T round-term\nTerminal=false'

# Zeq in a program directory of its own, with a menu of one program and
# the setup entry.
for f in zeq libos2.so zeqhook.so doscall1.so zeq.hlp; do
  cp "$bin/$f" "$work/zeq/" || fail "missing $bin/$f"
done
printf 'PROFILE START\r\nMENUITEM\r\nPgmTitle: ~Clock\r\nPgmName: xclock\r\nSessionType: PROG_PM\r\nMENUCONTROL\r\nPgmTitle: Config ~Menu\r\nMENUCONTROL\r\nPgmTitle: E~xit\tF3\r\nPROFILE END\r\n' \
  >"$work/zeq/zeq.cfg"

H=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, a, "x"); print a[2]; exit }')
[ -n "$H" ] || H=768

# dump PID FILE: the window tree of that program, written on SIGUSR1.
dump() {
  rm -f "$2"
  kill -USR1 "$1" 2>/dev/null || fail "the program $1 has ended"
  for _ in $(seq 50); do grep -q '^object' "$2" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
# rect FILE TOP ID: "x y cx cy" in X coordinates of the window with that id
# (0x.... or "top" for the top-level itself) in the shown top-level window
# whose text is TOP.
rect() {
  awk -v want="$2" -v id="$3" -v H="$H" '
    /^object/ { exit }
    / hwnd 0x/ {
      match($0, /^ */); d = RLENGTH / 2
      match($0, /pos -?[0-9]+,-?[0-9]+ size [0-9]+x[0-9]+/)
      p = substr($0, RSTART, RLENGTH); gsub(/pos |size /, "", p); split(p, a, /[ ,x]/)
      ox[d] = ox[d - 1] + a[1]; oy[d] = oy[d - 1] + a[2]
      if (d == 2) {
        match($0, /text "([^"\\]|\\.)*"/); t = substr($0, RSTART + 6, RLENGTH - 7)
        inside = (t == want && $0 ~ / visible/)
        if (inside && id == "top") { print ox[d], H - oy[d] - a[4], a[3], a[4]; exit }
      } else if (d > 2 && inside && $0 ~ (" id " id " ")) {
        print ox[d], H - oy[d] - a[4], a[3], a[4]; exit
      }
    }' "$1"
}
# centre FILE TOP ID [DX DY]: a point of that window (its middle, or DX, DY
# from its upper left corner).
centre() {
  local r
  r=$(rect "$1" "$2" "$3")
  [ -n "$r" ] || return 1
  set -- $r "${4:-}" "${5:-}"
  if [ -n "$5" ]; then echo "$(($1 + $5)) $(($2 + $6))"; else echo "$(($1 + $3 / 2)) $(($2 + $4 / 2))"; fi
}
# lines FILE TOP ID: the lines of that list box, one a line.
lines() {
  awk -v want="$2" -v id="$3" '
    /^object/ { exit }
    / hwnd 0x/ {
      match($0, /^ */); d = RLENGTH / 2
      if (d == 2) { match($0, /text "([^"\\]|\\.)*"/); t = substr($0, RSTART + 6, RLENGTH - 7); inside = (t == want && $0 ~ / visible/) }
      inlist = (d > 2 && inside && $0 ~ (" id " id " ")); next
    }
    inlist && / line [0-9]+ text / { match($0, /text ".*"/); print substr($0, RSTART + 6, RLENGTH - 7) }' "$1"
}
# drag X1 Y1 X2 Y2 BUTTON [SHOT]: press, move in steps, release.
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 b=$5 i
  xdotool mousemove "$x1" "$y1" sleep 0.3 mousedown "$b"
  for i in 1 2 3 4 5 6; do xdotool mousemove $((x1 + i * 2)) $((y1 + i)); sleep 0.05; done
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10)); sleep 0.08
  done
  xdotool mousemove $((x2 + 1)) "$y2"; sleep 0.3
  xdotool mousemove "$x2" "$y2"; sleep 0.3
  [ -n "${6:-}" ] && import -window root "$6"
  xdotool mouseup "$b"
  sleep 0.8
}
# started NAME: a program of that name that Zeq started runs.
started() { [ -n "$zeq" ] && pgrep -P "$zeq" -x "$1" >/dev/null; }
shown() { [ -n "$(window "$1")" ]; }

# ---- The shell host with the extractor ----------------------------------
start_host OS2_DUMP="$work/host.dump"
apps=$apps_win
create_first_class "$apps"
grep -aq Wps2Zeq "$work/objects.ini" || fail "no extractor object in the profile"
# Applications, in title order: Round Eyes, Round Logo, Round Terminal,
# then the extractor. Cells of 96 x 76 pels from the client's corner.
xdotool mousemove --window "$apps" $((60 + 96 * 3)) 54 sleep 0.2 click --repeat 2 --delay 60 1
wait_window 'WPS 2 Zeq' || fail "the extractor window did not open"
sleep 0.8
dump "$host" "$work/host.dump" || fail "no dump of the host"
read -r tx ty < <(centre "$work/host.dump" 'WPS 2 Zeq' 0x8003) || fail "no title bar on the extractor window"
# Aside, to the lower right, by its title bar.
drag "$tx" "$ty" $((tx + 600)) $((ty + 270)) 1
dump "$host" "$work/host.dump" || fail "no dump of the host"
read -r vx vy vcx vcy < <(rect "$work/host.dump" 'WPS 2 Zeq' top)
[ "$vx" -gt 576 ] || fail "the extractor window did not move aside (at $vx,$vy)"
read -r ax ay acx acy < <(rect "$work/host.dump" Applications 0x8008) || fail "no applications client"
import -window root "$art/objectround-empty-$variant.png"

# ---- Objects onto the extractor window ----------------------------------
read -r lx ly < <(centre "$work/host.dump" 'WPS 2 Zeq' 0x03ea) || fail "no list on the extractor window"
read -r sx sy < <(centre "$work/host.dump" 'WPS 2 Zeq' 0x8008 330 60) || fail "no extractor client"
# Round Logo onto the list, Round Eyes onto the free part of the window,
# Round Terminal onto the list again.
drag $((ax + 60 + 96)) $((ay + 54)) "$lx" "$ly" 3
drag $((ax + 60)) $((ay + 54)) "$sx" "$sy" 3
drag $((ax + 60 + 192)) $((ay + 54)) "$lx" "$ly" 3
dump "$host" "$work/host.dump" || fail "no dump of the host"
got=$(lines "$work/host.dump" 'WPS 2 Zeq' 0x03ea | tr '\n' '|')
[ "$got" = "Round Logo|Round Eyes|Round Terminal|" ] || fail "the extractor lists '$got'"
import -window root "$art/objectround-extracted-$variant.png"
shown round-logo && fail "a drag started the program"

# ---- Zeq, its setup dialog, the drag of the tree -------------------------
(cd "$work/zeq" && OS2_DUMP=$work/zeq.dump OS2_MSGBOX_ANSWER=default exec ./zeq) >"$work/zeq.out" 2>&1 &
zeq=$!
# Its windows first: SIGUSR1 ends a program that has not yet set up its dump.
overview() { local t; t=$(xwininfo -root -tree 2>/dev/null); [[ $t == *'"Zeq Overview"'* ]]; }
for _ in $(seq 100); do
  overview && break
  kill -0 "$zeq" 2>/dev/null || fail "zeq ended at its start"
  sleep 0.1
done
overview || fail "zeq shows no overview"
sleep 1
# The first start's boxes (no profile yet, no spooler library here).
boxes=$(wc -l <"$work/boxes.log" 2>/dev/null || echo 0)
# The popup menu on a double click of the desktop, "Config ~Menu" by its
# mnemonic.
popup() {
  xdotool mousemove 800 120 sleep 0.3 click --repeat 2 --delay 80 1
  for _ in $(seq 50); do
    dump "$zeq" "$work/zeq.dump" && awk '/ hwnd 0x/ && /class "#4"/ && / visible/ { f = 1 } END { exit !f }' "$work/zeq.dump" && return 0
    sleep 0.1
  done
  return 1
}
popup || fail "no popup menu"
xdotool key m
for _ in $(seq 50); do
  dump "$zeq" "$work/zeq.dump" && [ -n "$(rect "$work/zeq.dump" "Zeq - Vantrel (Setup)" 0x02be)" ] && break
  sleep 0.1
done
read -r dx dy < <(centre "$work/zeq.dump" 'Zeq - Vantrel (Setup)' 0x02be) || fail "no setup dialog"
before=$(lines "$work/zeq.dump" 'Zeq - Vantrel (Setup)' 0x02be | tr '\n' '|')
[ "$before" = '~Clock|Config ~Menu|E~xit\tF3|' ] || fail "the setup dialog lists '$before' before the drop"
import -window root "$art/objectround-setup-$variant.png"
drag "$lx" "$ly" "$dx" "$dy" 3 "$art/objectround-dragtree-$variant.png"
dump "$zeq" "$work/zeq.dump" || fail "no dump of zeq"
shown=$(lines "$work/zeq.dump" 'Zeq - Vantrel (Setup)' 0x02be | tr '\n' '|')
[ "$shown" = "${before}Round Logo|Round Eyes|Round Terminal|" ] || fail "the setup dialog lists '$shown'"
dump "$host" "$work/host.dump" || fail "no dump of the host"
[ -z "$(lines "$work/host.dump" 'WPS 2 Zeq' 0x03ea)" ] || fail "the extractor kept its list after the handover"
import -window root "$art/objectround-dropped-$variant.png"

read -r bx by < <(centre "$work/zeq.dump" 'Zeq - Vantrel (Setup)' 0x0001) || fail "no Save button"
xdotool mousemove "$bx" "$by" sleep 0.3 click 1
for _ in $(seq 50); do grep -q 'Round Terminal' "$work/zeq/zeq.cfg" && break; sleep 0.1; done
grep -q 'PgmTitle: Round Logo' "$work/zeq/zeq.cfg" || fail "Save did not write the entries: $(cat "$work/zeq/zeq.cfg")"
[ "$(grep -c 'PgmTitle: Round' "$work/zeq/zeq.cfg")" = 3 ] || fail "the entries are saved $(grep -c 'PgmTitle: Round' "$work/zeq/zeq.cfg") times"
grep -q "PgmName: xlogo" "$work/zeq/zeq.cfg" || fail "no program name saved: $(cat "$work/zeq/zeq.cfg")"

# ---- The popup menu has them; one starts its program ---------------------
sleep 0.5
popup || fail "no popup menu after Save"
items=$(awk '/ hwnd 0x/ { m = (/class "#4"/ && / visible/) } m && / item [0-9]+ id / { match($0, /text "([^"\\]|\\.)*"/); printf "%s|", substr($0, RSTART + 6, RLENGTH - 7) }' "$work/zeq.dump")
case "$items" in
  *"Round Logo|Round Eyes|Round Terminal|"*) ;;
  *) fail "the popup menu holds '$items'" ;;
esac
import -window root "$art/objectround-popup-$variant.png"
# Round Logo is the fourth entry: Clock, Config Menu, Exit, Round Logo.
# The first Down selects the first entry.
xdotool key Down Down Down Down
sleep 0.3
xdotool key Return
for _ in $(seq 100); do started xlogo && break; sleep 0.1; done
started xlogo || fail "Round Logo did not start xlogo"
for _ in $(seq 100); do shown round-logo && break; sleep 0.1; done
shown round-logo || fail "xlogo runs but shows no window"
started xeyes && fail "choosing Round Logo also started Round Eyes"
[ "$(wc -l <"$work/boxes.log")" = "$boxes" ] || fail "message boxes came up"
sleep 0.5
import -window root "$art/objectround-started-$variant.png"
kill -0 "$host" 2>/dev/null || fail "the host ended"
kill -0 "$zeq" 2>/dev/null || fail "zeq ended"
echo "PASS ($variant)"
