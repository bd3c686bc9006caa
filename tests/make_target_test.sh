#!/bin/sh
# make-target's options: --signature adds to the game's four signatures,
# and --anchor without --game is refused with a message and no file.
#
#   make_target_test.sh MAKE-TARGET
set -u
make_target=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The offsets of every BA 01 02 in a file, one per line.
signatures() { LC_ALL=C grep -obUaP '\xba\x01\x02' "$1" | cut -d: -f1 | tr '\n' ' '; }

"$make_target" "$dir/RB.EXE" --game keldra --signature 20000 --size 32768 || fail "--game with --signature failed"
[ "$(signatures "$dir/RB.EXE")" = "4096 5096 6096 7096 20000 " ] ||
  fail "--game keldra --signature 20000 laid: $(signatures "$dir/RB.EXE")"

out=$("$make_target" "$dir/OTHER.EXE" --size 8192 --anchor 100 2>&1)
status=$?
[ $status -eq 2 ] || fail "--anchor without --game: status $status"
[ ! -e "$dir/OTHER.EXE" ] || fail "--anchor without --game wrote a file"
case "$out" in *"--anchor"*"needs --game"*) ;; *) fail "--anchor without --game said: $out" ;; esac
echo ok
