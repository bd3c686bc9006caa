#!/usr/bin/env bash
# The packages a player downloads, as `cmake --build BUILD --target package`
# made them: what each holds, and that its programs are the build's own.
#
#   packages_test.sh BUILD SOURCE listings|documents|debian
set -euo pipefail
build=$1
source=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# The regular files a listing names, sorted, one per line.
zip_files() { unzip -Z1 "$1" | grep -v '/$' | LC_ALL=C sort; }
tar_files() { tar tzvf "$1" | grep '^-' | awk '{print $6}' | LC_ALL=C sort; }
expect_files() { # what, actual, expected...
  local what=$1 actual=$2
  shift 2
  local expected
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  [ "$actual" = "$expected" ] || fail "$what holds:
$actual
expected:
$expected"
}
same_bytes() { # archive member, file
  cmp -s <(unzip -p "$1" "$2") "$3" || fail "$2 in $1 differs from $3"
}

case "$3" in
listings)
  dos=$build/keldra-vansor-1.20-dos.zip
  win=$build/keldra-vansor-1.20-windows.zip
  linux=$build/keldra-vansor-1.20-linux-x86_64.tar.gz
  for f in "$dos" "$win" "$linux" "$build/keldra-vansor_1.20_amd64.deb"; do
    [ -f "$f" ] || fail "missing $f (cmake --build $build --target package makes it)"
  done
  expect_files "$dos" "$(zip_files "$dos")" KELDRA.COM VANSOR.COM KELDRA.DOC VANSOR.DOC
  same_bytes "$dos" KELDRA.COM "$build/dos/KELDRA.COM"
  same_bytes "$dos" VANSOR.COM "$build/dos/VANSOR.COM"
  same_bytes "$dos" KELDRA.DOC "$build/docs/KELDRA.DOC"
  expect_files "$win" "$(zip_files "$win")" KELDRA.EXE VANSOR.EXE KELDRA.TXT VANSOR.TXT
  same_bytes "$win" KELDRA.EXE "$build/win/keldra.exe"
  same_bytes "$win" VANSOR.TXT "$build/docs/VANSOR.DOC"
  expect_files "$linux" "$(tar_files "$linux")" bin/keldra bin/vansor \
    share/man/man1/keldra.1 share/man/man1/vansor.1 share/doc/keldra-vansor/README.md
  deb=$build/keldra-vansor_1.20_amd64.deb
  expect_files "$deb" "$(dpkg-deb -c "$deb" | grep '^-' | awk '{print $6}' | LC_ALL=C sort)" \
    ./usr/bin/keldra ./usr/bin/vansor ./usr/share/man/man1/keldra.1 \
    ./usr/share/man/man1/vansor.1 ./usr/share/doc/keldra-vansor/README.md
  [ "$(dpkg-deb -f "$deb" Package Version)" = "Package: keldra-vansor
Version: 1.20" ] || fail "$deb: wrong name or version"
  dpkg-deb -f "$deb" Depends | grep -q '^libc6' || fail "$deb: no dependency on libc6"
  ;;
documents)
  # The DOS documents: CR LF line ends, at most 78 columns, printable
  # characters only.
  for doc in "$build/docs/KELDRA.DOC" "$build/docs/VANSOR.DOC"; do
    LC_ALL=C grep -q -v $'\r$' "$doc" && fail "$doc: a line without CR LF"
    LC_ALL=C awk '{ sub(/\r$/, ""); if (length($0) > 78) { print FILENAME ": " NR; bad = 1 } } END { exit bad }' "$doc" ||
      fail "$doc: a line longer than 78 columns"
    LC_ALL=C grep -q -P '[^\x20-\x7e\r]' "$doc" && fail "$doc: a character outside printable ASCII"
  done
  # The manual page lints clean, and the exit codes of both documents
  # agree where the platforms do: the manual page has the POSIX-only ones
  # (33, 240, 241), the DOS document the DOS-only one (200).
  warnings=$(groff -mdoc -ww -z "$source/docs/keldra.1" 2>&1) || fail "groff: $warnings"
  [ -z "$warnings" ] || fail "groff: $warnings"
  man_codes=$(awk '/^\.Sh EXIT STATUS/ {on = 1} /^\.Sh FILES/ {on = 0} on && /^\.It [0-9]+$/ {print $2}' \
    "$source/docs/keldra.1" | sort -n | tr '\n' ' ')
  doc_codes=$(tr -d '\r' < "$build/docs/KELDRA.DOC" |
    awk '/^EXIT CODES/ {on = 1} /^Other codes/ {on = 0} on && /^ +[0-9]+  / {print $1}' | sort -n | tr '\n' ' ')
  [ "$man_codes" = "0 2 3 4 5 33 100 101 103 150 152 162 203 240 241 255 " ] || fail "manual page codes: $man_codes"
  [ "$doc_codes" = "0 2 3 4 5 100 101 103 150 152 162 200 203 255 " ] || fail "DOS document codes: $doc_codes"
  ;;
debian)
  # Installs the Debian package on this machine, runs a program from PATH
  # and finds its manual page, then removes the package again.
  [ "$(id -u)" -eq 0 ] || { echo "installing a package needs root"; exit 77; }
  deb=$build/keldra-vansor_1.20_amd64.deb
  [ -f "$deb" ] || fail "missing $deb"
  dpkg-query -W keldra-vansor >/dev/null 2>&1 && fail "keldra-vansor is installed already; not touching it"
  trap 'dpkg -r keldra-vansor >/dev/null 2>&1 || true' EXIT
  dpkg -i "$deb" >/dev/null
  [ "$(command -v keldra)" = /usr/bin/keldra ] || fail "keldra is not on PATH from the package"
  folder=$(mktemp -d)
  out=$(cd "$folder" && script -qec "keldra" /dev/null < /dev/null) || fail "keldra from PATH failed"
  rm -rf "$folder"
  echo "$out" | grep -q "Patch Not Installed" || fail "keldra from PATH showed: $out"
  [ "$(man -w keldra)" = /usr/share/man/man1/keldra.1 ] || fail "man -w keldra: $(man -w keldra 2>&1)"
  [ "$(man -w vansor)" = /usr/share/man/man1/vansor.1 ] || fail "man -w vansor"
  dpkg -r keldra-vansor >/dev/null
  trap - EXIT
  [ ! -e /usr/bin/keldra ] && [ ! -e /usr/share/man/man1/keldra.1 ] || fail "files left after dpkg -r"
  ;;
esac
echo ok
