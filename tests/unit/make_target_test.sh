#!/bin/sh
# make-target's refusals and options, one part per test:
#   unknown_game  a game it does not know is refused, said so, nothing written
#   options       --signature adds to the game's four signatures, and
#                 --anchor without --game is refused with a message and no file
#
#   make_target_test.sh MAKE-TARGET PART
set -u
make_target=$1
part=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The offsets of every BA 01 02 in a file, one per line.
signatures() { LC_ALL=C grep -obUaP '\xba\x01\x02' "$1" | cut -d: -f1 | tr '\n' ' '; }

case $part in
unknown_game)
  out=$("$make_target" "$dir/RB.EXE" --game foo 2>&1)
  status=$?
  [ $status -eq 2 ] || fail "--game foo: status $status"
  [ ! -e "$dir/RB.EXE" ] || fail "--game foo wrote a file"
  case "$out" in *"unknown game foo"*) ;; *) fail "--game foo said: $out" ;; esac
  ;;
options)
  "$make_target" "$dir/RB.EXE" --game keldra --signature 20000 --size 32768 || fail "--game with --signature failed"
  [ "$(signatures "$dir/RB.EXE")" = "4096 5096 6096 7096 20000 " ] ||
    fail "--game keldra --signature 20000 laid: $(signatures "$dir/RB.EXE")"

  out=$("$make_target" "$dir/OTHER.EXE" --size 8192 --anchor 100 2>&1)
  status=$?
  [ $status -eq 2 ] || fail "--anchor without --game: status $status"
  [ ! -e "$dir/OTHER.EXE" ] || fail "--anchor without --game wrote a file"
  case "$out" in *"--anchor"*"needs --game"*) ;; *) fail "--anchor without --game said: $out" ;; esac
  ;;
*)
  fail "no part $part"
  ;;
esac
echo ok
