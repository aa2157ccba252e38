#!/usr/bin/env bash
# Desktop entries dragged from another X program onto the extractor window
# in the real shell host: the project's XDND source (a plain Xlib client,
# as a file manager would be) drops a file that is no desktop entry (it is
# refused and the list stays empty), one desktop entry, and a directory of
# them with a subdirectory, a hidden entry and a link back into itself;
# then one entry onto the extractor object's icon in its folder window, and
# a directory dragged by a real file manager (pcmanfm) with the mouse.
# The extractor's list is read from the host's window dump; screenshots go
# to the artifact directory.
#
#   wps2zeq_xdnd_test.sh BIN_DIR HELPER_DIR ARTIFACT_DIR
set -uo pipefail
bin=$1
helpers=$2
art=$3
variant=${ZEQ_E2E_WM:-bare}
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipped"; exit 77; }
[ -x "$helpers/xdndsource" ] || { echo "no xdndsource in $helpers; skipped"; exit 77; }

work=$(mktemp -d)
host="" fm=""
cleanup() {
  [ -n "$fm" ] && { kill "$fm" 2>/dev/null; wait "$fm" 2>/dev/null; }
  [ -n "$host" ] && { kill "$host" 2>/dev/null; wait "$host" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/host.log" ] && sed 's/^/  host: /' "$work/host.log"; exit 1; }

. "$(dirname "$0")/hostlib.sh"
host_environment
export OS2_DUMP=$work/dump.txt
export LANGUAGE=de

# What the user drags: a directory (with a blank in its name) of entries.
apps="$work/drop/My Apps"
mkdir -p "$apps/Tools"
entry "$apps/calc.desktop" $'Name=Calculator\nName[de]=Rechner\nExec=xcalc'
entry "$apps/editor.desktop" $'Name=Editor\nExec=xedit %f'
entry "$apps/top.desktop" $'Name=Top\nExec=top -d 5\nTerminal=true'
entry "$apps/hidden.desktop" $'Name=Hidden\nExec=xlogo\nNoDisplay=true'
entry "$apps/Tools/clock.desktop" $'Name=Clock\nExec=xclock -update 1'
ln -s "$apps" "$apps/Tools/Back"
entry "$work/drop/logo.desktop" $'Name=Logo\nExec=xlogo'
entry "$work/drop/more.desktop" $'Name=More\nExec=xeyes'
echo "no entry" >"$work/drop/notes.txt"
uri() { printf 'file://%s' "$(sed 's/%/%25/g; s/ /%20/g' <<<"$1")"; }

start_host
# An extractor object (~Create with the only registered class), opened by
# a double click on it (the folder's first cell).
create_first_class "$apps_win"
xdotool mousemove --window "$apps_win" 60 54 sleep 0.2 click --repeat 2 --delay 60 1
for _ in $(seq 50); do view=$(window 'WPS 2 Zeq'); [ -n "$view" ] && break; sleep 0.1; done
[ -n "$view" ] || fail "the extractor window did not open"
sleep 0.8

# The lines of the extractor's list (id 1002), from the host's dump.
listLines() {
  rm -f "$OS2_DUMP"
  kill -USR1 "$host"
  for _ in $(seq 50); do [ -s "$OS2_DUMP" ] && break; sleep 0.1; done
  [ -s "$OS2_DUMP" ] || fail "the host wrote no window dump"
  sleep 0.2
  awk '{sub(/\r$/, "")} /class "#7" id 0x03ea /{inlist=1; next} inlist && /^ *line [0-9]+ text /{sub(/^ *line [0-9]+ text /, ""); print; next} {inlist=0}' "$OS2_DUMP"
}

# A point in the middle of the list, in root coordinates.
eval "$(xdotool getwindowgeometry --shell "$view")"
px=$((X + WIDTH * 3 / 10))
py=$((Y + HEIGHT * 6 / 10))
drag() { "$helpers/xdndsource" 5 text/uri-list "$px" "$py" "$@" 2>&1; }

# A file that is no desktop entry: refused, nothing listed.
out=$(XDNDSOURCE_MS=1500 drag "$(uri "$work/drop/notes.txt")"); rc=$?
[ $rc = 5 ] && [ "$out" = refused ] || fail "a plain file was not refused ($rc): $out"
[ -z "$(listLines)" ] || fail "a refused drop listed something: $(listLines)"

# One desktop entry, then the directory.
out=$(drag "$(uri "$work/drop/logo.desktop")"); rc=$?
[ $rc = 0 ] || fail "the desktop entry was not taken ($rc): $out"
out=$(drag "$(uri "$apps")/"); rc=$?      # as some file managers name a directory
[ $rc = 0 ] || fail "the directory was not taken ($rc): $out"
grep -q "finished 1" <<<"$out" || fail "the directory drop did not finish: $out"

# The hidden entry is named in a message after the drop.
box=""
for _ in $(seq 50); do
  box=$(window 'WPS 2 Zeq' | grep -vx "$view" | head -1)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no message about the entry left out"
sleep 0.5
import -window root "$art/wps2zeq-xdnd-message-$variant.png"
# Focused, then the key through the server: aimed at the box, the key's
# release would find no window and the key would stay down.
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
for _ in $(seq 50); do [ -z "$(window 'WPS 2 Zeq' | grep -vx "$view")" ] && break; sleep 0.1; done
[ -z "$(window 'WPS 2 Zeq' | grep -vx "$view")" ] || fail "the message did not close"

# Folders first, then by the (localized) title.
want='"Logo"
"My Apps >>"
"    Tools >>"
"        Clock"
"    Editor"
"    Rechner"
"    Top"'
got=$(listLines)
[ "$got" = "$want" ] || fail "the list shows"$'\n'"$got"$'\n'"instead of"$'\n'"$want"

# Onto the extractor's icon in the folder window: the object takes it.
eval "$(xdotool getwindowgeometry --shell "$apps_win")"
out=$("$helpers/xdndsource" 5 text/uri-list $((X + 56)) $((Y + 40)) "$(uri "$work/drop/more.desktop")" 2>&1); rc=$?
[ $rc = 0 ] || fail "the extractor's icon did not take the entry ($rc): $out"
got=$(listLines)
[ "$got" = "$want"$'\n''"More"' ] || fail "after the drop on the icon the list shows"$'\n'"$got"

# A real file manager's drag: its icon of a directory onto the list.
if command -v pcmanfm >/dev/null; then
  mkdir -p "$work/fm/Games" "$work/fmhome"
  entry "$work/fm/Games/eyes.desktop" $'Name=Eyes\nExec=xeyes'
  env -u XDG_DATA_DIRS HOME="$work/fmhome" XDG_CONFIG_HOME="$work/fmhome" pcmanfm --no-desktop "$work/fm" \
    >"$work/fm.log" 2>&1 &
  fm=$!
  for _ in $(seq 100); do fmwin=$(xdotool search --onlyvisible --pid "$fm" 2>/dev/null | head -1); [ -n "$fmwin" ] && break; sleep 0.1; done
  [ -n "$fmwin" ] || fail "the file manager shows no window"
  xdotool windowmove "$fmwin" 500 300 windowsize "$fmwin" 500 400
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$fmwin")"
  # Its first icon (the only one), then across to the list in steps;
  # off the folder at once, or the file manager opens it under the drag.
  steps=""
  for k in 1 2 3 4 5 6 7 8; do
    steps+=" mousemove $((X + 205 + (px - X - 205) * k / 8)) $((Y + 100 + (py - Y - 100) * k / 8)) sleep 0.12"
  done
  # shellcheck disable=SC2086
  xdotool mousemove $((X + 205)) $((Y + 100)) sleep 0.3 mousedown 1 sleep 0.1 \
    mousemove $((X + 217)) $((Y + 94)) sleep 0.03 $steps sleep 0.5 mouseup 1
  sleep 1.5
  got=$(listLines)
  [ "$got" = "$want"$'\n''"More"'$'\n''"Games >>"'$'\n''"    Eyes"' ] ||
    { import -window root "$art/wps2zeq-xdnd-fm-$variant.png"; fail "after the file manager's drag the list shows"$'\n'"$got"; }
  kill "$fm" 2>/dev/null
  wait "$fm" 2>/dev/null
  fm=""
else
  echo "pcmanfm is not installed: no drag from a real file manager"
fi
sleep 0.3
import -window root "$art/wps2zeq-xdnd-$variant.png"
kill -0 "$host" 2>/dev/null || fail "the host ended"
echo "PASS ($variant)"
