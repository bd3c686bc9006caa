#!/usr/bin/env bash
# The packages a player downloads, as `cmake --build BUILD --target package`
# made them: what each holds, and that its programs are the build's own.
#
#   packages_test.sh BUILD SOURCE VERSION listings|documents|lint|debian|commands
set -euo pipefail
build=$1
source=$2
version=$3
part=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
# The Linux architectures the build made packages for, the host's first,
# as the build's table has them: its first line names the fields, which
# field takes by name (ARCH, TRIPLE, DEBIAN, MACHINE, QEMU, CPU, KERNEL).
architectures=$build/linux_architectures.txt
[ -f "$architectures" ] || fail "missing $architectures (the build writes it)"
mapfile -t rows < "$architectures"
IFS='|' read -r -a fields <<< "${rows[0]}"
rows=("${rows[@]:1}")
[ ${#rows[@]} -gt 0 ] || fail "$architectures lists no architecture"
# field ROW NAME: the field NAME of a row of the table.
field() {
  local -a values
  IFS='|' read -r -a values <<< "$1"
  for i in "${!fields[@]}"; do
    [ "${fields[$i]}" = "$2" ] && { echo "${values[$i]}"; return; }
  done
  fail "the table $architectures has no field $2"
}
host_arch=$(field "${rows[0]}" ARCH)
host_debian=$(field "${rows[0]}" DEBIAN)
# The products of the build's builds, as its table products.txt lists
# them, a line each: the build, the kind, the name, the file.
products=$build/products.txt
[ -f "$products" ] || fail "missing $products (the build writes it)"
# product BUILD KIND NAME: the file of NAME's product, or nothing where the
# build made none.
product() { awk -v b="$1" -v k="$2" -v n="$3" '$1 == b && $2 == k && $3 == n { print $4 }' "$products"; }
# The web page, where the build made one.
web_name=keldra-vansor-$version-web.html
web_page=$build/$web_name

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

case "$part" in
listings)
  # SHA256SUMS lists every download, once, each with its checksum, in the
  # form sha256sum -c reads; and the README's check of one download there
  # says OK.
  sums=$build/SHA256SUMS
  [ -f "$sums" ] || fail "missing $sums (cmake --build $build --target package makes it)"
  made=$(cd "$build" && ls keldra-vansor[-_]*.{zip,deb,tar.gz,html} 2>/dev/null | LC_ALL=C sort)
  listed=$(sed 's/^[0-9a-f]\{64\}  //' "$sums" | LC_ALL=C sort)
  [ "$listed" = "$made" ] || fail "SHA256SUMS lists $(echo $listed), the build made $(echo $made)"
  [ "$(grep -cvE '^[0-9a-f]{64}  [^ ]+$' "$sums")" = 0 ] || fail "SHA256SUMS has a line not of the form sha256sum reads"
  (cd "$build" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not match the downloads"
  one=$(mktemp -d)
  cp "$sums" "$build/keldra-vansor-$version-dos.zip" "$one/"
  checked=$(cd "$one" && sha256sum -c --ignore-missing SHA256SUMS 2>&1)
  [ "$checked" = "keldra-vansor-$version-dos.zip: OK" ] || fail "sha256sum -c --ignore-missing SHA256SUMS said: $checked"
  rm -rf "$one"
  dos=$build/keldra-vansor-$version-dos.zip
  win=$build/keldra-vansor-$version-windows.zip
  for f in "$dos" "$win"; do
    [ -f "$f" ] || fail "missing $f (cmake --build $build --target package makes it)"
  done
  expect_files "$dos" "$(zip_files "$dos")" KELDRA.COM VANSOR.COM KELDRA.DOC VANSOR.DOC LICENSE.TXT
  same_bytes "$dos" KELDRA.COM "$(product dos dos keldra)"
  same_bytes "$dos" VANSOR.COM "$(product dos dos vansor)"
  same_bytes "$dos" KELDRA.DOC "$build/docs/KELDRA.DOC"
  same_bytes "$dos" LICENSE.TXT "$build/docs/LICENSE.TXT"
  expect_files "$win" "$(zip_files "$win")" KELDRA.EXE VANSOR.EXE KELDRA.TXT VANSOR.TXT LICENSE.TXT
  same_bytes "$win" KELDRA.EXE "$(product win win keldra)"
  same_bytes "$win" VANSOR.TXT "$build/docs/VANSOR.TXT"
  same_bytes "$win" LICENSE.TXT "$build/docs/LICENSE.TXT"
  # The web page is one file that needs no other: no script, style, font
  # or module from elsewhere, and a policy that forbids every request; it
  # weighs 96 KiB or less.
  if [ -n "$(product web web keldra)" ]; then
    [ -f "$web_page" ] || fail "missing $web_page"
    size=$(stat -c %s "$web_page")
    [ "$size" -le 98304 ] || fail "$web_page weighs $size bytes"
    grep -qiE '<(script|link|img|iframe)[^>]* (src|href)=' "$web_page" && fail "$web_page names another file"
    # In its style, where a link to another file would be url() or
    # @import (the script's own URL functions are no such link).
    sed -n '/<style/,/<\/style>/p' "$web_page" | grep -qiE 'url\(|@import' && fail "$web_page's style names another file"
    grep -qF "content=\"default-src 'none';" "$web_page" || fail "$web_page has no policy that forbids requests"
  fi
  # Each Linux .tar.gz unpacks into a folder of its own; its programs are
  # static programs for its architecture, so they need no shared library,
  # and ask for no newer kernel than the README says.
  for row in "${rows[@]}"; do
    arch=$(field "$row" ARCH) machine=$(field "$row" MACHINE) kernel=$(field "$row" KERNEL)
    top=keldra-vansor-$version-linux-$arch
    linux=$build/$top.tar.gz
    [ -f "$linux" ] || fail "missing $linux"
    expect_files "$linux" "$(tar_files "$linux")" $top/bin/keldra $top/bin/vansor \
      $top/share/man/man6/keldra.6.gz $top/share/man/man6/vansor.6.gz \
      $top/share/doc/keldra-vansor/README.md $top/share/doc/keldra-vansor/copyright \
      $top/share/doc/keldra-vansor/changelog.gz
    unpacked=$(mktemp -d)
    tar xzf "$linux" -C "$unpacked"
    for name in keldra vansor; do
      program=$unpacked/$top/bin/$name
      readelf -h "$program" | grep -q "Machine: *$machine$" ||
        { rm -rf "$unpacked"; fail "$linux: $name is not for $arch"; }
      readelf -n "$program" | grep -q "OS: Linux, ABI: $kernel$" ||
        { rm -rf "$unpacked"; fail "$linux: $name asks for another kernel than $kernel"; }
      if readelf -l "$program" | grep -q INTERP || readelf -d "$program" | grep -q NEEDED; then
        rm -rf "$unpacked"; fail "$linux: $name is not a static program"
      fi
    done
    rm -rf "$unpacked"
  done
  # Each Debian package is for its architecture, with dynamic programs and
  # a dependency on the C library.
  for row in "${rows[@]}"; do
    debian=$(field "$row" DEBIAN) machine=$(field "$row" MACHINE)
    deb=$build/keldra-vansor_${version}_$debian.deb
    [ -f "$deb" ] || fail "missing $deb"
    expect_files "$deb" "$(dpkg-deb -c "$deb" | grep '^-' | awk '{print $6}' | LC_ALL=C sort)" \
      ./usr/games/keldra ./usr/games/vansor ./usr/share/man/man6/keldra.6.gz \
      ./usr/share/man/man6/vansor.6.gz ./usr/share/doc/keldra-vansor/README.md \
      ./usr/share/doc/keldra-vansor/copyright ./usr/share/doc/keldra-vansor/changelog.gz
    [ "$(dpkg-deb -f "$deb" Package Version Section Architecture)" = "Package: keldra-vansor
Version: $version
Section: games
Architecture: $debian" ] || fail "$deb: wrong name, version, section or architecture"
    dpkg-deb -f "$deb" Depends | grep -q '^libc6 (>= 2\.[0-9]*)$' || fail "$deb: no dependency on libc6"
    unpacked=$(mktemp -d)
    dpkg-deb -x "$deb" "$unpacked"
    readelf -h "$unpacked/usr/games/keldra" | grep -q "Machine: *$machine$" ||
      { rm -rf "$unpacked"; fail "$deb: keldra is not for $debian"; }
    # Each program needs the shared C library and nothing else, at least
    # the version whose symbols it asks for: the package depends on that.
    depends=$(dpkg-deb -f "$deb" Depends)
    oldest=$(sed -n 's/^libc6 (>= \([0-9.]*\))$/\1/p' <<< "$depends")
    for name in keldra vansor; do
      program=$unpacked/usr/games/$name
      needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
      [ "$needed" = "libc.so.6" ] || { rm -rf "$unpacked"; fail "$deb: $name needs $needed"; }
      newest=$(readelf -W --dyn-syms "$program" | grep -o '@GLIBC_[0-9.]*' | sed 's/@GLIBC_//' | sort -V | tail -1)
      dpkg --compare-versions "$oldest" ge "$newest" ||
        { rm -rf "$unpacked"; fail "$deb: $name asks for the C library $newest, the package depends on $depends"; }
    done
    rm -rf "$unpacked"
  done
  ;;
documents)
  # The DOS and Windows documents: CR LF line ends, at most 78 columns,
  # printable characters only.
  for doc in "$build"/docs/{KELDRA,VANSOR}.{DOC,TXT}; do
    LC_ALL=C grep -q -v $'\r$' "$doc" && fail "$doc: a line without CR LF"
    LC_ALL=C awk '{ sub(/\r$/, ""); if (length($0) > 78) { print FILENAME ": " NR; bad = 1 } } END { exit bad }' "$doc" ||
      fail "$doc: a line longer than 78 columns"
    LC_ALL=C grep -q -P '[^\x20-\x7e\r]' "$doc" && fail "$doc: a character outside printable ASCII"
  done
  # The manual page lints clean.
  warnings=$(groff -mdoc -ww -z "$build/docs/keldra.6" 2>&1) || fail "groff: $warnings"
  [ -z "$warnings" ] || fail "groff: $warnings"
  # The page is a games page of this project, in its header and footer.
  page=$(groff -mdoc -Tascii -P-cbou "$build/docs/keldra.6")
  header=$(printf '%s\n' "$page" | sed -n '1p')
  footer=$(printf '%s\n' "$page" | grep -v '^ *$' | tail -1)
  [ "$(echo $header)" = "KELDRA(6) Games Manual KELDRA(6)" ] || fail "manual page header: $header"
  case "$(echo $footer)" in "keldra-vansor $version "*" keldra-vansor $version") ;;
    *) fail "manual page footer: $footer" ;; esac
  # Each document lists the exit codes of its programs, as the one table
  # of them has it.
  table=$source/docs/exit_codes.txt
  codes_of() { awk -v p="$1" '!/^#/ { for (i = 2; i <= NF; i++) if ($i == p) print $1 }' "$table" | sort -n | tr '\n' ' '; }
  man_codes=$(awk '/^\.Sh EXIT STATUS/ {on = 1} /^\.Sh EXAMPLES/ {on = 0} on && /^\.It [0-9]+$/ {print $2}' \
    "$build/docs/keldra.6" | sort -n | tr '\n' ' ')
  doc_codes=$(tr -d '\r' < "$build/docs/KELDRA.DOC" |
    awk '/^EXIT CODES/ {on = 1} /^Other codes/ {on = 0} on && /^ +[0-9]+  / {print $1}' | sort -n | tr '\n' ' ')
  win_codes=$(tr -d '\r' < "$build/docs/KELDRA.TXT" |
    awk '/^EXIT CODES/ {on = 1} /^Ctrl-C, Ctrl-Break/ {on = 0} on && /^ +[0-9]+  / {print $1}' | sort -n | tr '\n' ' ')
  [ "$man_codes" = "$(codes_of posix)" ] || fail "manual page codes: $man_codes, the table's: $(codes_of posix)"
  [ "$doc_codes" = "$(codes_of dos)" ] || fail "DOS document codes: $doc_codes, the table's: $(codes_of dos)"
  [ "$win_codes" = "$(codes_of windows)" ] || fail "Windows document codes: $win_codes, the table's: $(codes_of windows)"
  # The README has a row for each code (the device errors in the row of
  # 150 to 181), which names the programs when not all of them have it;
  # and every failure code of the program is in the table.
  readme=$source/README.md
  while read -r code where; do
    case "$code" in '#'*|'') continue ;; esac
    row=$(grep -E "^\| $code \|" "$readme" || grep -E "^\| 150–181 \|.* $code " "$readme") ||
      fail "README: no row for exit code $code"
    # The programs named, in the README's words and order, unless all
    # of them have the code: "DOS only", "POSIX and Windows", "DOS, POSIX
    # and Windows".
    names=()
    for platform in dos posix windows web; do
      case " $where " in *" $platform "*) ;; *) continue ;; esac
      case "$platform" in
        dos) names+=("DOS") ;; posix) names+=("POSIX") ;; windows) names+=("Windows") ;; web) names+=("the web page") ;;
      esac
    done
    [ ${#names[@]} -gt 0 ] || fail "$table: code $code for '$where'"
    case ${#names[@]} in
      4) qualifier="" ;;
      1) qualifier="${names[0]} only" ;;
      *) qualifier=$(printf '%s, ' "${names[@]:0:${#names[@]}-1}")
         qualifier="${qualifier%, } and ${names[-1]}" ;;
    esac
    [ -z "$qualifier" ] || grep -qF "| $qualifier" <<< "$row" || fail "README: code $code does not say $qualifier"
  done < "$table"
  for code in $(sed -n 's/^ *[A-Za-z]* = \([0-9]*\),.*/\1/p' "$source/platform/failure_codes.h") \
      $(sed -n 's/^const uint8_t InterruptedStatus = \([0-9]*\);/\1/p' "$source/platform/failure_codes.h"); do
    grep -q "^$code " "$table" || fail "failure code $code of platform/failure_codes.h is not in $table"
  done
  # Of the two games only RB.EXE has a guarded site, the byte that every
  # run sets to 255 when it holds more than 160: only KELDRA's documents
  # say that 0 gives back all but one byte, and VANSOR's say that 0 gives
  # AP.EXE back exactly.
  # Each program: the sentence its documents carry, and what they must not.
  while IFS='|' read -r program says never; do
    for doc in "$build/docs/$program".{DOC,TXT}; do
      text=$(tr -s '\r\n ' '  ' < "$doc")
      grep -qF "$says" <<< "$text" || fail "$doc does not say: $says"
      grep -qE "$never" <<< "$text" && fail "$doc says what only the other program's documents may: $never"
    done
  done <<'SAYS'
KELDRA|All but one: one byte of RB.EXE that holds more than 160 is set to 255 by every run|exactly as the game shipped them
VANSOR|AP.EXE then holds the game's own bytes again, exactly as the game shipped them.|All but one|set to 255
SAYS
  # Every document names the web page by the file the build makes.
  for doc in "$build"/docs/{KELDRA,VANSOR}.{DOC,TXT} "$build/docs/keldra.6"; do
    grep -qF "$web_name" "$doc" || fail "$doc does not name $web_name"
  done
  # The README gives the programs' and the page's sizes as a player needs
  # them, in KiB to the nearest (the benchmark prints them to the byte):
  # the number in the words (a pattern) is each file's size.
  readme=$source/README.md
  expect_kib() {
    local words=$1 stated file kib
    shift
    [ -f "$1" ] || return 0
    stated=$(tr '\n' ' ' < "$readme" | grep -o "$words" | grep -o 'about [0-9]*' | grep -o '[0-9]*') ||
      fail "README: no size in the words $words"
    for file in "$@"; do
      kib=$(( ($(stat -c %s "$file") + 512) / 1024 ))
      [ "$stated" = "$kib" ] || fail "README: ${file##*/} is about $stated KiB, but it is $kib KiB"
    done
  }
  expect_kib '`KELDRA.COM` and `VANSOR.COM` (about [0-9]* KiB each)' $(product dos dos keldra) $(product dos dos vansor)
  expect_kib '`KELDRA.EXE` and `VANSOR.EXE` (about [0-9]* KiB each)' $(product win win keldra) $(product win win vansor)
  expect_kib '`'"$web_name"'` (about [0-9]* KiB)' "$web_page"
  # The web page says in words what each code of its own means, and has
  # words for no other.
  if [ -f "$web_page" ]; then
    # Its words are keyed by the failure codes' names, whose numbers the
    # page holds, in its block of facts, as the build took them from the
    # programs' own header.
    facts() { sed -n '/<script type="application\/json" id="facts">/,/<\/script>/p' "$web_page"; }
    page_codes=$(sed -n '/^const ENDINGS = {/,/^};/p' "$web_page" | grep -o '\[[A-Za-z.]*\]:' | tr -d '[]:' |
      while read -r name; do
        case $name in
          InterruptedStatus) facts | sed -n 's/^ *"interruptedStatus" : \([0-9]*\),\{0,1\}$/\1/p' ;;
          FailureCode.*) facts | sed -n "s/^ *\"${name#FailureCode.}\" : \([0-9]*\),\{0,1\}$/\1/p" ;;
          *) echo "?$name" ;;
        esac
      done | sort -n | tr '\n' ' ')
    [ "$page_codes" = "$(codes_of web)" ] || fail "web page codes: $page_codes, the table's: $(codes_of web)"
  fi
  # The Windows texts are about the Windows programs: the .EXE to put in
  # place, the Command Prompt, %ERRORLEVEL%, and no .COM to put in place
  # (they name the DOS program only for DOSBox).
  for name in KELDRA VANSOR; do
    text=$(tr -d '\r' < "$build/docs/$name.TXT")
    for want in "Put $name.EXE into the game's folder" "Command Prompt" "%ERRORLEVEL%"; do
      grep -qF "$want" <<< "$text" || fail "$name.TXT does not say: $want"
    done
    grep -q 'Put [A-Z]*\.COM' <<< "$text" && fail "$name.TXT has a .COM put in place"
    grep -qF "Put $name.COM into the game's folder" "$build/docs/$name.DOC" || fail "$name.DOC: no .COM to put in place"
  done
  # The version is the build's.
  head -1 "$build/docs/KELDRA.DOC" | grep -qF "KELDRA $version - " || fail "KELDRA.DOC: not version $version"
  ;;
commands)
  # What the README and the documents tell a player to type, typed as
  # they say it, on the packages as built.
  readme=$source/README.md
  # Every download the README names is one the build made, by its real
  # name, so that a name copied from it is the release's.
  named=$(grep -oE 'keldra-vansor[-_][0-9A-Za-z._-]+\.(zip|deb|tar\.gz|html)' "$readme" | sort -u)
  [ -n "$named" ] || fail "README: names no download"
  for name in $named; do
    [ -f "$build/$name" ] || fail "README: names $name, which the build did not make"
  done
  grep -qE 'keldra-vansor[-_]VERSION' "$readme" && fail "README: a download named with VERSION, not the release"
  # Each ZIP's row lists exactly the files the ZIP holds.
  for zip in dos windows; do
    row=$(grep -F "| \`keldra-vansor-$version-$zip.zip\`: " "$readme") || fail "README: no row for the $zip ZIP"
    listed=$(sed 's/^.*-'"$zip"'\.zip`: \([^;(]*\).*$/\1/' <<< "$row" | grep -o '`[^`]*`' | tr -d '`' | LC_ALL=C sort)
    expect_files "README's $zip row" "$listed" $(zip_files "$build/keldra-vansor-$version-$zip.zip")
  done
  # The .tar.gz's commands, as the README's block has them, run in a
  # folder that holds the download, with the game's folder in a home of
  # their own; the prompt is answered with y.
  # The block is x86-64's; on another host its architecture's name takes
  # the place of x86_64, as the README says (by what uname -m prints).
  block=$(awk '/^```sh$/ {on = 1; next} /^```$/ {if (on) exit} on' "$readme")
  grep -qF "tar xzf keldra-vansor-$version-linux-x86_64.tar.gz" <<< "$block" ||
    fail "README: the .tar.gz block is not for version $version: $block"
  block=${block//x86_64/$host_arch}
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  mkdir -p "$home/games/REDBARON" "$home/Downloads"
  "$build/tools/make-target" "$home/games/REDBARON/RB.EXE" --game keldra
  cp "$home/games/REDBARON/RB.EXE" "$home/RB.BAK"
  cp "$build/keldra-vansor-$version-linux-$host_arch.tar.gz" "$home/Downloads/"
  printf '%s\n' "$block" > "$home/block.sh"
  out=$(cd "$home/Downloads" && printf y | HOME=$home script -qec "sh -e $home/block.sh" /dev/null) ||
    fail "the README's .tar.gz commands failed: $out"
  grep -q "Patch Complete" <<< "$out" || fail "the README's .tar.gz commands showed: $out"
  cmp -s "$home/games/REDBARON/RB.EXE" "$home/RB.BAK" && fail "the README's .tar.gz commands left RB.EXE as it was"
  # The manual page, opened as the README says, from the same folder.
  man_command=$(grep -o '`man \./[^`]*`' "$readme" | tr -d '`') || fail "README: no man command"
  man_command=${man_command//x86_64/$host_arch}
  page=$(cd "$home/Downloads" && MANPAGER=cat $man_command 2>&1) || fail "$man_command: $page"
  grep -q "KELDRA(6)" <<< "$page" || fail "$man_command showed: $page"
  # A read-only file ends the run with 5; chmod u+w, as the manual page
  # and the DOS document say, makes it writable.
  fix='chmod u+w RB.EXE'
  groff -mdoc -Tascii -P-cbou "$build/docs/keldra.6" | grep -qF "$fix" || fail "keldra.6 does not say: $fix"
  tr '\r\n' '  ' < "$build/docs/KELDRA.DOC" | tr -s ' ' | grep -qF "$fix" || fail "KELDRA.DOC does not say: $fix"
  game=$home/games/REDBARON
  cp "$home/RB.BAK" "$game/RB.EXE"
  chmod a-w "$game/RB.EXE"
  program=$home/Downloads/keldra-vansor-$version-linux-$host_arch/bin/keldra
  (cd "$game" && printf y | script -qec "$program 5; echo status=\$?" /dev/null) | grep -q "status=5" ||
    fail "a read-only RB.EXE did not end with 5"
  (cd "$game" && $fix && printf y | script -qec "$program 5; echo status=\$?" /dev/null) | grep -q "status=0" ||
    fail "RB.EXE after $fix did not patch"
  cmp -s "$game/RB.EXE" "$home/RB.BAK" && fail "RB.EXE after $fix is as it was"
  ;;
lint)
  # What Debian's and the manual page's own checkers say.
  command -v lintian >/dev/null && command -v mandoc >/dev/null || { echo "needs lintian and mandoc"; exit 77; }
  for row in "${rows[@]}"; do
    deb=$build/keldra-vansor_${version}_$(field "$row" DEBIAN).deb
    [ -f "$deb" ] || fail "missing $deb"
    report=$(lintian --display-level ">=warning" "$deb" 2>&1 | grep -v 'running with root privileges') || true
    [ -z "$report" ] || fail "lintian $deb: $report"
  done
  report=$(mandoc -T lint -W warning "$build/docs/keldra.6" 2>&1) || fail "mandoc: $report"
  [ -z "$report" ] || fail "mandoc: $report"
  ;;
debian)
  # Installs the Debian package into a root of its own, with a package
  # database of its own, so that whatever this machine has installed stays
  # as it is; runs a program from the package's PATH and finds its manual
  # page, then removes the package from that root again.
  deb=$build/keldra-vansor_${version}_$host_debian.deb
  [ -f "$deb" ] || fail "missing $deb"
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless -i "$deb" >/dev/null 2>&1 ||
    fail "dpkg -i into $root failed"
  [ "$(PATH=$root/usr/games command -v keldra)" = "$root/usr/games/keldra" ] || fail "keldra is not in the package's PATH"
  folder=$(mktemp -d)
  out=$(cd "$folder" && PATH=$root/usr/games:$PATH script -qec "keldra" /dev/null < /dev/null) || fail "keldra from PATH failed"
  rm -rf "$folder"
  echo "$out" | grep -q "Patch Not Installed" || fail "keldra from PATH showed: $out"
  for name in keldra vansor; do
    [ "$(MANPATH=$root/usr/share/man man -w $name)" = "$root/usr/share/man/man6/$name.6.gz" ] ||
      fail "man -w $name: $(MANPATH=$root/usr/share/man man -w $name 2>&1)"
  done
  dpkg --root="$root" --force-not-root --force-script-chrootless -r keldra-vansor >/dev/null 2>&1 || fail "dpkg -r failed"
  [ ! -e "$root/usr/games/keldra" ] && [ ! -e "$root/usr/share/man/man6/keldra.6.gz" ] || fail "files left after dpkg -r"
  ;;
esac
echo ok
