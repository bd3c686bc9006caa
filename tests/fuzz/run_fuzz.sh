#!/bin/sh
# One fuzz target for a time, from its corpus, new inputs kept in a
# scratch folder that goes with the run; the target's status is the test's.
#
#   run_fuzz.sh TARGET SECONDS CORPUS
set -u
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$1" -max_total_time="$2" -print_final_stats=1 "$scratch" "$3"
