#!/bin/sh
# Starts or stops the Wine session the Windows tests share: the prefix, one
# server and the prefix's services, all started here, outside every test.
#
#   wine_session.sh start    make the prefix and leave its server running
#   wine_session.sh stop     end the server and every Wine process of it
#
# WINEPREFIX, HOME and the other Wine variables come from the caller, with
# the programs as WINE, WINEBOOT and WINESERVER, and CONSOLE_PROGRAM, a
# console program that shows a screen and ends by itself.
#
# Why the server is started here: Wine starts a server, and the prefix's
# services (services.exe and the programs it starts), with the first
# program that finds none. Some tests run a program under strace -f; a
# server or service started from such a run is traced with it, and then
# every Wine call of every other test waits on that tracer. The server
# stays up for as long as the tests run, so none is ever started from a
# test.
#
# Why a console program is run here on a pseudo-terminal: a console
# program on a terminal starts Wine's console host on it (conhost.exe,
# with user32 and gdi32 and their first look at the fonts), which no
# program without a terminal starts. The first such start on a new
# machine, with nothing of Wine's in the page cache, is paid here, so that
# a test's wait for its first screen measures the program.
set -eu
wine="${WINE:-wine}"
wineboot="${WINEBOOT:-wineboot}"
wineserver="${WINESERVER:-wineserver}"

# A server with no client left lives this many seconds, so that a session
# whose stop never came (an interrupted suite) still ends on its own. The
# suite never leaves the server without a client for this long.
idle_seconds=900
# How long the first console program may take to show its screen on a
# cold, loaded machine of two cores.
console_seconds=240

case "${1:-}" in
  start)
    mkdir -p "$HOME"
    # Any server of an earlier session ends first, so that this one is
    # the one the tests find.
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    # wineboot returns while the new prefix's services are still being
    # set up; the server ends once they are done.
    "$wineboot" -i </dev/null >/dev/null 2>&1
    "$wineserver" -w
    # A server that outlives its clients, and one console program run
    # through it to bring up the prefix's services. Nothing may keep the
    # test's output open, or the test would not end.
    "$wineserver" -p"$idle_seconds" </dev/null >/dev/null 2>&1
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    # The console program, on a pseudo-terminal of script's, until it has
    # shown its last line.
    shown=$(timeout "$console_seconds" script -qec "'$wine' '$CONSOLE_PROGRAM'" /dev/null </dev/null 2>&1) || true
    case "$shown" in
      *"Patch Not Installed"*) ;;
      *) echo "the first console program did not show its screen (limit $console_seconds s):"
         printf '%s\n' "$shown" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g'
         exit 1 ;;
    esac
    ;;
  stop)
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    ;;
  *)
    sed -n '5,6s/^# *//p' "$0"
    exit 2
    ;;
esac
