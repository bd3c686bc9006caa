#!/usr/bin/env bash
# The downloads built again from the same source, in another folder at
# another path, at another time, with another home and another mask for
# new files' modes, are the same files byte for byte as the build's own.
#
#   reproducible_test.sh BUILD SOURCE
#
# On a difference it names the file and, for an archive, its first member
# that differs, with the first differing offset.
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
fail() { echo "FAIL: $*"; failed=1; }
failed=0

# The downloads as the release lists them (the packages test checks that
# the list holds every one), and the list.
[ -f "$build/SHA256SUMS" ] || { echo "no SHA256SUMS in $build: make the downloads with the package target"; exit 1; }
downloads="$(awk '{print $2}' "$build/SHA256SUMS") SHA256SUMS"

# The same source: the commit, with the work tree's changes laid over it.
again=$(mktemp -d /tmp/patcher-again-XXXXXX)
trap 'rm -rf "$again"' EXIT
copy=$again/elsewhere/keldra-vansor
git clone -q "$source" "$copy" || exit 1
(cd "$source" && git ls-files -z --cached --others --exclude-standard | tar -c --null -T - -f -) |
  tar -x -C "$copy" -f - || exit 1
# The README's commands that rebuild a release and check it against the
# release's SHA256SUMS, in ~/Downloads, run as they stand.
commands=$(awk '/^```sh$/ {on = 1; block = ""; next} /^```$/ {if (on && block ~ /^\.\/dev\.sh build\n/) {printf "%s", block; exit} on = 0; next} on {block = block $0 "\n"}' "$source/README.md")
[ -n "$commands" ] || { echo "FAIL: the README has no block of commands that rebuild a release"; exit 1; }
mkdir -p "$again/home/Downloads"
cp "$build/SHA256SUMS" "$again/home/Downloads/" || exit 1
sleep 1
# Another user's mask, too: what the archives record of a file's mode is
# the build's, not the machine's. The commands run as a player runs them,
# without CI's demand that every part of the tests be there.
if ! (cd "$copy" && export HOME=$again/home && unset PATCHER_REQUIRE_ALL && umask 027 &&
      bash -euo pipefail -c "$commands") > "$again/build.log" 2>&1; then
  grep -v ': OK$' "$again/build.log" | tail -30
  fail "the README's commands did not rebuild the release as it is: $commands"
fi

# The first member of two unpacked archives that differs.
first_member() {
  local kind=$1 one=$2 two=$3
  mkdir -p "$again/a" "$again/b"
  rm -rf "$again"/a/* "$again"/b/*
  case $kind in
    zip) unzip -qo "$one" -d "$again/a"; unzip -qo "$two" -d "$again/b" ;;
    tar.gz) tar -xzf "$one" -C "$again/a"; tar -xzf "$two" -C "$again/b" ;;
    deb) (cd "$again/a" && ar x "$one" && mkdir d && tar -xf data.tar.* -C d && mkdir c && tar -xf control.tar.* -C c)
         (cd "$again/b" && ar x "$two" && mkdir d && tar -xf data.tar.* -C d && mkdir c && tar -xf control.tar.* -C c) ;;
  esac
  (cd "$again/a" && find . -type f | LC_ALL=C sort) | while read -r member; do
    if ! cmp -s "$again/a/$member" "$again/b/$member"; then
      echo "$member: $(cmp "$again/a/$member" "$again/b/$member" 2>&1 | head -1)"
      return
    fi
  done
}

for name in $downloads; do
  first=$build/$name
  second=$copy/build/$name
  [ -f "$second" ] || { fail "$name was not built again"; continue; }
  cmp -s "$first" "$second" && continue
  where=$(cmp "$first" "$second" | head -1)
  case $name in
    *.zip) member=$(first_member zip "$first" "$second") ;;
    *.tar.gz) member=$(first_member tar.gz "$first" "$second") ;;
    *.deb) member=$(first_member deb "$first" "$second") ;;
    *) member="" ;;
  esac
  fail "$name differs ($where)${member:+; first member that differs: $member}"
done
# A packager's own time: a SOURCE_DATE_EPOCH the caller sets (a
# distribution's build sets its own) is the time every archive and package
# records for its files and members, in place of the last commit's.
epoch=1700000000
stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
if ! (cd "$copy" && SOURCE_DATE_EPOCH=$epoch cmake --build build --target package) > "$again/epoch.log" 2>&1; then
  tail -30 "$again/epoch.log"
  fail "the packages were not made with SOURCE_DATE_EPOCH=$epoch"
fi
# Each file's or member's time, one a line, as "YYYY-MM-DD HH:MM:SS" in UTC.
times_of() {
  local file=$1
  case $file in
    *.zip) TZ=UTC unzip -Z -T "$file" | awk '$7 ~ /^[0-9]+\.[0-9]+$/ {t = $7; print substr(t, 1, 4) "-" substr(t, 5, 2) "-" substr(t, 7, 2) " " substr(t, 10, 2) ":" substr(t, 12, 2) ":" substr(t, 14, 2)}' ;;
    *.tar.gz) TZ=UTC tar -tvzf "$file" --full-time | awk '{print $4 " " $5}' ;;
    *.deb)
      local unpacked=$again/times
      rm -rf "$unpacked" && mkdir -p "$unpacked" && (cd "$unpacked" && ar xo "$file")
      for member in $(ar t "$file"); do TZ=UTC date -d "@$(stat -c %Y "$unpacked/$member")" '+%Y-%m-%d %H:%M:%S'; done
      for inner in "$unpacked"/data.tar.* "$unpacked"/control.tar.*; do
        TZ=UTC tar -tvf "$inner" --full-time | awk '{print $4 " " $5}'
      done ;;
  esac
}
for name in $downloads; do
  case $name in *.zip|*.tar.gz|*.deb) ;; *) continue ;; esac
  times=$(times_of "$copy/build/$name")
  [ -n "$times" ] || { fail "$name: no times read"; continue; }
  other=$(grep -v -x -F "$stamp" <<< "$times" | sort -u | head -3 | tr '\n' ' ')
  [ -z "$other" ] || fail "$name records $other where SOURCE_DATE_EPOCH=$epoch is $stamp"
done
exit $failed
