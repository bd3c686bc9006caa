#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the demo or the tests.
#
#   ./dev.sh demo    build, then run keldra 5 on a folder with a synthetic RB.EXE
#   ./dev.sh test    build, make the packages, then run the whole test suite
#   ./dev.sh quick   build, then the unit tests and ten seconds of each fuzz target
#   ./dev.sh bench   build, then print the performance table
#   ./dev.sh build   build only
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD_DIR:-$here/build}"
packages=(cmake make g++ pkg-config libgtest-dev libvterm-dev dosbox util-linux valgrind grep coreutils strace clang libclang-rt-14-dev g++-mingw-w64-x86-64 qemu-user-static e2fsprogs dosfstools mtools fdisk dpkg-dev lintian mandoc man-db groff-base unzip qemu-system-x86 nodejs lld binaryen chromium firefox-esr webkit2gtk-driver xvfb strip-nondeterminism nlohmann-json3-dev zip p7zip-full python3)
# The cross compilers of the Linux architectures other than the host's,
# and Wine, which runs the Windows programs (x86-64 code) on an x86-64 host
# alone.
case "$(dpkg --print-architecture 2>/dev/null)" in
  amd64) packages+=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf wine wine64) ;;
  arm64) packages+=(g++-x86-64-linux-gnu g++-arm-linux-gnueabihf) ;;
  armhf) packages+=(g++-x86-64-linux-gnu g++-aarch64-linux-gnu) ;;
esac
# DOSBox-X for the DOS tests, EmulatorJS with its DOSBox Pure core for
# the same tests in RetroArch's emulator, puppeteer-core, which drives
# Chromium and Firefox for the web page's tests and DOSBox Pure's page,
# and axe-core, which checks the page's accessibility there: npm packages,
# at these versions, in the build folder's node/ (EmulatorJS's optional
# packages, every other core, left out).
node_packages=(emulators@8.4.2 puppeteer-core@24.9.0 axe-core@4.14.1 @emulatorjs/emulatorjs@4.2.3
  @emulatorjs/core-dosbox_pure@4.2.3)
# A FreeDOS boot floppy for the DOS tests on a real DOS kernel, when there
# is one; without it those tests are skipped.
freedos_floppy="${FREEDOS_FLOPPY:-$here/../shared/freedos/fdboot.img}"

# The comment block at the top of this file, without its comment marks.
usage() {
  sed -n '1d; /^#/!q; s/^# \{0,1\}//p' "$0"
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # Node's own packages may carry npm; Debian's npm is wanted only without.
  command -v npm >/dev/null || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

install_node_packages() {
  local wanted=()
  for package in "${node_packages[@]}"; do
    local installed="$build/node/node_modules/${package%@*}/package.json"
    grep -q "\"version\": \"${package##*@}\"" "$installed" 2>/dev/null || wanted+=("$package")
  done
  [ ${#wanted[@]} -eq 0 ] && return
  mkdir -p "$build/node"
  npm install --prefix "$build/node" --no-audit --no-fund --omit=optional --loglevel=error "${node_packages[@]}" >/dev/null
}

build_all() {
  local floppy=""
  [ -f "$freedos_floppy" ] && floppy="$(cd "$(dirname "$freedos_floppy")" && pwd)/$(basename "$freedos_floppy")"
  # What the build makes and leaves out is printed (build/parts.txt);
  # with PATCHER_REQUIRE_ALL=ON in the environment, as CI runs it, a part
  # left out stops the build.
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPATCHER_FREEDOS_FLOPPY="$floppy" \
    -DPATCHER_REQUIRE_ALL="${PATCHER_REQUIRE_ALL:-OFF}" >/dev/null
  cat "$build/parts.txt"
  cmake --build "$build" -j "$(nproc)"
}

run_demo() {
  local demo="$build/demo"
  mkdir -p "$demo"
  "$build/tools/make-target" "$demo/RB.EXE" --game keldra
  echo "Demo folder: $demo (RB.EXE is synthetic; answer the prompt with y or n)"
  sleep 1
  cd "$demo" && "$build/keldra" 5
}

case "${1:-}" in
  demo) install_missing; build_all; run_demo ;;
  test) install_missing; install_node_packages; build_all; cmake --build "$build" --target package >/dev/null
        ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ;;
  quick) install_missing; install_node_packages; build_all
         ctest --test-dir "$build" --output-on-failure -L unit -j "$(nproc)"
         for target in "$build"/fuzz/*_fuzz; do
           [ -x "$target" ] || continue
           name=$(basename "$target" _fuzz)
           "$here/tests/fuzz/run_fuzz.sh" "$target" 10 "$here/tests/fuzz/corpus/$name" 2>&1 | tail -3
         done ;;
  bench) install_missing; install_node_packages; build_all; cmake --build "$build" --target patcher_bench -j "$(nproc)"
         "$build/bench/patcher_bench" ;;
  build) install_missing; build_all ;;
  *) usage; exit 2 ;;
esac
