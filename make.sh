#!/usr/bin/env bash
# One entry point for setting up, building, running and testing.
#   ./make.sh run    build the programs and run cxtool (without arguments:
#                    tzconvert on the time-zone sources in ../shared/testdata/tz)
#   ./make.sh test   build and run every test (plain, ASan+UBSan, TSan, fuzz smoke)
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages the build needs; installed only when missing.
PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev libsqlite3-dev libicu-dev libssl-dev python3-dateutil tzdata)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
export CTEST_PARALLEL_LEVEL=$jobs

run_fuzzers() {
  # A short smoke run of every fuzz target over its seed corpus.
  local dir=build/fuzz/tests
  for f in $(find "$dir" -maxdepth 1 -type f -name '*_fuzz' -executable 2>/dev/null | sort); do
    local name corpus
    name=$(basename "$f")
    corpus=$(find tests -type d -path "*/fuzz/${name}_corpus" | head -n1)
    echo "fuzz: $name"
    # New inputs go to a scratch directory, never into the committed seeds.
    local scratch
    scratch=$(mktemp -d)
    "$f" -max_total_time="${CX_FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=2048 "$scratch" ${corpus:+"$corpus"}
    rm -rf "$scratch"
  done
}

case "${1:-}" in
  run)
    install_missing
    cmake --workflow --preset release
    shift
    if (($#)); then
      exec build/release/tools/cxtool "$@"
    fi
    # Until the server host program exists: convert the time-zone database
    # sources into the system's time-zone text.
    # The sources live beside the repository; a checkout elsewhere finds
    # them through CX_TESTDATA_DIR, as the build does.
    tz=../shared/testdata/tz
    if [[ ! -d $tz && -n ${CX_TESTDATA_DIR:-} ]]; then tz=$CX_TESTDATA_DIR/tz; fi
    if [[ ! -d $tz && -d /work/shared/testdata/tz ]]; then tz=/work/shared/testdata/tz; fi
    sources=()
    for f in africa antarctica asia australasia europe northamerica southamerica etcetera backward; do
      if [[ -f $tz/$f ]]; then sources+=("$tz/$f"); fi
    done
    if ((${#sources[@]} == 0)); then
      echo "make.sh: no time-zone sources found in $tz (set CX_TESTDATA_DIR)" >&2
      exit 1
    fi
    exec build/release/tools/cxtool tzconvert "${sources[@]}"
    ;;
  test)
    install_missing
    cmake --workflow --preset test
    cmake --workflow --preset asan
    cmake --workflow --preset tsan
    cmake --workflow --preset fuzz
    run_fuzzers
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
