#!/bin/sh
# dev.sh with no command prints its usage, and only that: five command
# lines, none of the shell's own trace, and status 2.
#
#   dev_script_test.sh DEV.SH
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$("$1")
status=$?
echo "$out"
[ $status -eq 2 ] || fail "status $status"
[ "$(echo "$out" | grep -c '^  ./dev.sh ')" -eq 5 ] || fail "not five command lines"
! echo "$out" | grep -q 'set -' || fail "the shell's trace in the usage"
echo ok
