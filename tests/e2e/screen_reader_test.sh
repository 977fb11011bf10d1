#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program as a screen reader reads it on Linux: a session bus, the
# accessibility bus of at-spi2-core (at-spi-bus-launcher, which names it on
# the X root window) enabled as a screen reader enables it, and pyatspi as
# the client (screen_reader_client.py). Checked by what the client reads and
# hears, and by the mount file's bytes after the OK button's action.
# screen_reader_test.sh KELINI SKIN_LAYOUT {main|error-box|session|session-disabled|later}
# "session" and "session-disabled" start the launcher without the display, as
# on a Wayland desktop whose XWayland root window it never sees: the program
# then asks the session bus, and joins only while a screen reader has the bus
# enabled. "later" starts the program with no accessibility bus, then the
# launcher (as when a player starts a screen reader afterwards): the program
# joins the bus the display now names; the launcher ended and started again,
# it joins the new one; the name removed from the display, it leaves; named
# again, it joins and tells its window and focus.
# Skips (77) where at-spi2-core, dbus-daemon or python3-pyatspi is missing.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
source "$(dirname "$0")/lib.sh"

program=$1
case_name=$3
e2e_load_layout "$2"
client="/usr/bin/python3 $(dirname "$0")/screen_reader_client.py"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "SKIP: no $launcher (at-spi2-core)"; exit 77; }
command -v dbus-daemon >/dev/null || { echo "SKIP: no dbus-daemon"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: no python3-pyatspi"; exit 77; }

readonly kScreenWidth=1024 kScreenHeight=768
read -r kMainWidth kMainHeight <<<"${E2E_LAYOUT[main-client]}"
readonly kMainLeft=$(((kScreenWidth - kMainWidth) / 2)) kMainTop=$(((kScreenHeight - kMainHeight) / 2))

e2e_start_display ${kScreenWidth}x$kScreenHeight
# A session bus of our own, and on it the accessibility bus's launcher.
dbus-daemon --session --nofork --print-address=3 3>"$E2E_TMP/bus" >/dev/null 2>&1 &
E2E_PIDS+=("$!")
e2e_until "$E2E_TIMEOUT" "the session bus" grep -q . "$E2E_TMP/bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_TMP/bus")
export XDG_RUNTIME_DIR=$E2E_TMP/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
bus_named() { xprop -root AT_SPI_BUS 2>/dev/null | grep -q unix; }
# The launcher holds its name on the session bus. Asked of the bus itself: a
# call to org.a11y.Bus before the launcher holds it (it names its bus on the
# display first) would have the session bus start a second launcher.
launcher_up() {
  dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
case $case_name in
  session*)
    env -u DISPLAY "$launcher" --launch-immediately >"$E2E_TMP/launcher.log" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_until "$E2E_TIMEOUT" "the launcher on the session bus" launcher_up
    # Whatever the launcher did, the display names no bus.
    xprop -root -remove AT_SPI_BUS
    ! bus_named || e2e_fail "the display still names a bus"
    ;;
  later) ;;
  *)
    "$launcher" --launch-immediately >"$E2E_TMP/launcher.log" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_until "$E2E_TIMEOUT" "AT_SPI_BUS on the root window" bus_named
    e2e_until "$E2E_TIMEOUT" "the launcher on the session bus" launcher_up
    ;;
esac
# As a screen reader asks for the bus (the session bus would start a
# launcher for it where none runs).
enable_bus() {
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:"$1" >/dev/null
}
[ "$case_name" = session-disabled ] && enabled=false || enabled=true
[ "$case_name" = later ] || enable_bus $enabled

game=$E2E_TMP/game
mkdir "$game"
expect_mount_file() {
  local line expected=$E2E_TMP/expected.ini
  for line in "$@"; do printf '%s\r\n' "$line"; done >"$expected"
  cmp -s "$expected" "$game/kel.ini" ||
    e2e_fail "kel.ini is $(od -An -c "$game/kel.ini" | tr -s ' '), expected $(od -An -c "$expected" | tr -s ' ')"
}

case $case_name in
  main | session)
    printf '2\r\nbeta.kel\r\nalpha.kel\r\n' >"$game/kel.ini"
    touch "$game/alpha.kel" "$game/beta.kel" "$game/gamma.kel"
    # The last entry's check box, third row: a click there ticks gamma.kel.
    read -r x y <<<"${E2E_LAYOUT[check-box.2]}"
    # The reader first, as a player's runs before the program starts.
    $client main beta.kel=1 alpha.kel=1 gamma.kel=0 "$((kMainLeft + x + 5)),$((kMainTop + y + 5))" \
      >"$E2E_TMP/client.out" 2>&1 &
    client_pid=$!
    E2E_PIDS+=("$client_pid")
    e2e_until "$E2E_TIMEOUT" "the reader to listen" grep -q listening "$E2E_TMP/client.out"
    (cd "$game" && exec "$program") >"$E2E_TMP/kelini.out" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    e2e_wait_exit "$client_pid" 60
    [ "$E2E_EXIT_CODE" = 0 ] ||
      e2e_fail "the screen reader's view: $(cat "$E2E_TMP/client.out") (program's output: $(cat "$E2E_TMP/kelini.out"))"
    e2e_wait_exit "$E2E_PID"
    [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
    # Space unticked beta.kel; the click ticked gamma.kel.
    expect_mount_file 2 alpha.kel gamma.kel
    ;;
  error-box)
    (cd "$game" && exec "$program") >"$E2E_TMP/kelini.out" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    $client error "File not found." || e2e_fail "the screen reader's view of the error box"
    e2e_wait_exit "$E2E_PID"
    [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
    expect_mount_file 0
    ;;
  session-disabled)
    # No screen reader wants it: the program stays out of the tree, and
    # still works (OK by the pointer writes the mount file).
    printf '1\r\nbeta.kel\r\n' >"$game/kel.ini"
    (cd "$game" && exec "$program") >"$E2E_TMP/kelini.out" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    E2E_TIMEOUT=3 $client absent && e2e_fail "the program joined a bus no screen reader enabled"
    read -r x y <<<"${E2E_LAYOUT[ok-button]}"
    xdotool mousemove --sync $((kMainLeft + x)) $((kMainTop + y)) sleep 0.2 click 1
    e2e_wait_exit "$E2E_PID"
    [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
    expect_mount_file 1 beta.kel
    ;;
  later)
    printf '2\r\nbeta.kel\r\nalpha.kel\r\n' >"$game/kel.ini"
    touch "$game/alpha.kel" "$game/beta.kel" "$game/gamma.kel"
    (cd "$game" && exec "$program") >"$E2E_TMP/kelini.out" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    e2e_wait_window "Kel Ini Manager" >/dev/null
    # Past its first frame, the program has looked for a bus and found none.
    sleep 0.5
    ! bus_named || e2e_fail "the display names a bus before the launcher started"
    start_launcher() {
      "$launcher" --launch-immediately >>"$E2E_TMP/launcher.log" 2>&1 &
      launcher_pid=$!
      E2E_PIDS+=("$launcher_pid")
      e2e_until "$E2E_TIMEOUT" "AT_SPI_BUS on the root window" bus_named
      e2e_until "$E2E_TIMEOUT" "the launcher on the session bus" launcher_up
      enable_bus true
    }
    start_launcher
    $client tree beta.kel=1 alpha.kel=1 gamma.kel=0 >"$E2E_TMP/client.out" 2>&1 ||
      e2e_fail "the screen reader's view after the launcher started: $(cat "$E2E_TMP/client.out")"
    # The launcher ends (taking its bus and the name on the display with it)
    # and a new one starts: the program is in the new bus's tree.
    kill "$launcher_pid"
    e2e_wait_exit "$launcher_pid"
    bus_gone() { ! bus_named; }
    e2e_until "$E2E_TIMEOUT" "AT_SPI_BUS to go with the launcher" bus_gone
    start_launcher
    $client tree beta.kel=1 alpha.kel=1 gamma.kel=0 >"$E2E_TMP/client.out" 2>&1 ||
      e2e_fail "the screen reader's view after the second launcher: $(cat "$E2E_TMP/client.out")"
    # The display stops naming the bus: the program leaves it. Named again,
    # the program joins it, and a reader listening there hears its window
    # and its focus; its actions work.
    address=$(xprop -root AT_SPI_BUS | sed -n 's/^AT_SPI_BUS([A-Z_]*) = "\(.*\)"$/\1/p')
    [ -n "$address" ] || e2e_fail "no address in $(xprop -root AT_SPI_BUS)"
    xprop -root -remove AT_SPI_BUS
    $client gone >"$E2E_TMP/client.out" 2>&1 ||
      e2e_fail "the program stayed on the bus the display no longer names: $(cat "$E2E_TMP/client.out")"
    $client later beta.kel=1 alpha.kel=1 gamma.kel=0 >"$E2E_TMP/client.out" 2>&1 &
    client_pid=$!
    E2E_PIDS+=("$client_pid")
    e2e_until "$E2E_TIMEOUT" "the reader to listen" grep -q listening "$E2E_TMP/client.out"
    xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$address"
    e2e_wait_exit "$client_pid" 60
    [ "$E2E_EXIT_CODE" = 0 ] ||
      e2e_fail "the screen reader's view after the bus was named again: $(cat "$E2E_TMP/client.out") (program's output: $(cat "$E2E_TMP/kelini.out"))"
    e2e_wait_exit "$E2E_PID"
    [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit code $E2E_EXIT_CODE"
    # The first entry's toggle unticked beta.kel.
    expect_mount_file 1 alpha.kel
    ;;
  *) e2e_fail "unknown case $case_name" ;;
esac
e2e_log "ok: $case_name"
