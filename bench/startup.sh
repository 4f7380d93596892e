#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The start-up of every outcome of gpurand against its floor: a C program that asks for the
# same locale and makes the same kind of libc calls for the same output (bench/floor.c); for a
# build with the CUDA runtime, that program built by the same nvcc with the same runtime and
# one kernel, which asks the runtime for its devices where gpurand does (bench/floor_cuda.cu).
# A run does little work, so nearly all it costs is start-up, paid on every call from a
# script. Counted in the user-space instructions of one run (callgrind), which repeat to
# within a few hundred on a busy machine. Each outcome runs where ru_RU.UTF-8 is not installed
# and where it is: in a mount namespace of its own, the system's locale folder is replaced by
# a copy without ru_RU and by one whose locale archive holds it, as locale-gen leaves it. Where
# the CUDA driver library is installed, the CUDA build runs with it and with it hidden.
# With hyperfine installed, the wall time of the main job as well, which is noisy where others
# work. Needs root or unprivileged user namespaces, valgrind and localedef (Debian: valgrind,
# locales; hyperfine if wanted), and for a CUDA build the nvcc that built it.
# Usage: bench/startup.sh [PROGRAM_OR_BUILD_DIR...]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments -- "$@"
command -v valgrind >/dev/null ||
  { echo "valgrind is needed: apt-get install valgrind" >&2; exit 1; }
[ $# -gt 0 ] || set -- build

out=$PWD/bench/out
mkdir -p "$out"
cc -O2 -Wall -Wextra -o "$out/floor" bench/floor.c

system_locales=/usr/lib/locale
# locales-KIND/usr/lib/locale: the system's locale folder without ru_RU (absent) and with it
# in the archive (installed)
for kind in absent installed; do
  rm -rf "$out/locales-$kind"
  mkdir -p "$out/locales-$kind$system_locales"
  for entry in "$system_locales"/*; do
    [ ! -e "$entry" ] || [[ ${entry##*/} == ru_RU* ]] ||
      cp -a "$entry" "$out/locales-$kind$system_locales/"
  done
  [ ! -e "$out/locales-$kind$system_locales/locale-archive" ] ||
    localedef --prefix="$out/locales-$kind" --delete-from-archive ru_RU.utf8 2>/dev/null || true
done
localedef --prefix="$out/locales-installed" -i ru_RU -f UTF-8 ru_RU.UTF-8 ||
  [ -e "$out/locales-installed$system_locales/locale-archive" ]

namespace=(unshare --mount)
[ "$(id -u)" = 0 ] || namespace+=(--map-root-user)

# The driver library's files that the loader finds, as their real paths.
driver_libraries() {
  local library
  for library in $(ldconfig -p | sed -n 's/^\s*libcuda\.so\.1 .*=> //p'); do
    [ ! -e "$library" ] || readlink -f "$library"
  done
}

# instructions LOCALES DRIVER COMMAND...: the user-space instructions of one run, whatever its
# status, with the locale folder LOCALES (absent or installed) and the driver library as
# installed or, for DRIVER "hidden", out of sight
instructions() {
  local locales=$out/locales-$1$system_locales driver=$2 count hide=()
  shift 2
  if [ "$driver" = hidden ]; then mapfile -t hide < <(driver_libraries); fi
  # Where the driver has a folder of its own (Debian's nvidia/current), an empty one goes over
  # it; where it lies beside the C library, an empty file over the library itself.
  # shellcheck disable=SC2016
  count=$("${namespace[@]}" sh -c '
    mount --bind "$1" "$2" || exit 125
    shift 2
    while [ "$1" != -- ]; do
      if [ -e "$(dirname "$1")/libc.so.6" ]; then mount --bind /dev/null "$1"
      else mount -t tmpfs none "$(dirname "$1")"; fi || exit 125
      shift
    done
    shift
    exec "$@"' sh "$locales" "$system_locales" "${hide[@]}" -- valgrind --tool=callgrind \
    --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p' || true)
  [ -n "$count" ] || { echo "callgrind counted nothing in $*" >&2; exit 1; }
  echo "$count"
}

# 1234567 as 1,234,567
grouped() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; }

# Whether the floor printed what gpurand printed: the same bytes, or as many random numbers.
same_output() {
  if [ "$1" = numbers ]; then
    [ "$(wc -l <"$out/stdout")" = "$(wc -l <"$out/floor.stdout")" ]
  else
    cmp -s "$out/stdout" "$out/floor.stdout" && cmp -s "$out/stderr" "$out/floor.stderr"
  fi
}

# cache_value BUILD_DIR NAME: a variable of the build's CMake cache, or nothing
cache_value() {
  [ -f "$1/CMakeCache.txt" ] || return 0
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# build_cuda_floor BUILD_DIR PROGRAM: the CUDA floor, built into $out/floor-cuda as the build
# built gpurand (its nvcc, host compiler, first architecture and CUDA runtime)
build_cuda_floor() {
  local nvcc host architecture runtime options=()
  nvcc=$(cache_value "$1" CMAKE_CUDA_COMPILER)
  host=$(cache_value "$1" CMAKE_CUDA_HOST_COMPILER)
  architecture=$(cache_value "$1" GPURAND_CUDA_PROBED_ARCHITECTURES)
  architecture=${architecture%%;*}
  [ -z "$host" ] || options+=(-ccbin "$host")
  [[ ! $architecture =~ ^[0-9]+$ ]] || options+=("-arch=sm_$architecture")
  runtime=$(ldd "$2" | sed -n 's/^\s*libcudart\.so[^ ]* => \(\S*\).*/\1/p')
  if [ -n "$runtime" ]; then
    options+=(-cudart shared -Xlinker "$runtime" -Xlinker "-rpath=$(dirname "$runtime")")
  else
    options+=(-cudart static)
  fi
  # The C++ library and libgcc statically, as gpurand links them
  "$nvcc" -O2 -Wno-deprecated-gpu-targets -Xcompiler=-static-libstdc++,-static-libgcc -Ibench \
    "${options[@]}" -o "$out/floor-cuda" bench/floor_cuda.cu
}

# outcome | gpurand's arguments | its floor ("text N": N lines flushed as they are written)
outcomes='main job|-b 1 -t 1024|numbers 1024
main job, most blocks|-b 2147483647 -t 1024|numbers 1024
version|-v|version
manual|-h|text 10
usage||text 0
missing arguments|-b 1|text 1
device report|-i|report 0
rejected value|-b x|text 0'

for target in "$@"; do
  program=$target
  [ ! -d "$target" ] || program=$target/gpurand
  [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
  floor_program=$out/floor
  drivers=(installed)
  if [ -d "$target" ] && [ -n "$(cache_value "$target" CMAKE_CUDA_COMPILER)" ]; then
    build_cuda_floor "$target" "$program"
    floor_program=$out/floor-cuda
    [ -z "$(driver_libraries)" ] || drivers=(installed hidden)
  fi
  echo "== $program ($(stat -c %s "$program") bytes), floor ${floor_program##*/}"
  echo
  echo "Here: the CUDA driver library $([ -n "$(driver_libraries)" ] || echo 'not ')installed."
  echo
  header="| outcome | arguments |"
  rule="|---|---|"
  for driver in "${drivers[@]}"; do
    for locales in absent installed; do
      where="ru_RU.UTF-8 $locales"
      [ "${#drivers[@]}" = 1 ] || where+=", driver library $driver"
      header+=" $where: gpurand | floor | ratio |"
      rule+="---|---|---|"
    done
  done
  echo "$header goal |"
  echo "$rule---|"
  while IFS='|' read -r outcome arguments floor_kind; do
    # shellcheck disable=SC2086
    "$program" $arguments >"$out/stdout" 2>"$out/stderr" || true
    read -ra floor <<<"$floor_program $floor_kind"
    case $floor_kind in
      version) read -ra floor <<<"$floor_program version $(sed 's/^v//; s/\./ /g' "$out/stdout")" ;;
      text* | report*)
        # read to the end of the file (no NUL in it), trailing newlines kept
        IFS= read -r -d '' printed <"$out/stdout" || true
        IFS= read -r -d '' complained <"$out/stderr" || true
        floor+=("$printed" "$complained")
        ;;
    esac
    "${floor[@]}" >"$out/floor.stdout" 2>"$out/floor.stderr"
    same_output "${floor[1]}" ||
      { echo "the floor of '$outcome' prints other than gpurand" >&2; exit 1; }
    goal=1.10
    [[ $outcome != main* ]] || goal=1.05
    shown=none
    [ -z "$arguments" ] || shown="\`$arguments\`"
    row="| $outcome | $shown |"
    for driver in "${drivers[@]}"; do
      for locales in absent installed; do
        # shellcheck disable=SC2086
        mine=$(instructions "$locales" "$driver" "$program" $arguments)
        base=$(instructions "$locales" "$driver" "${floor[@]}")
        row+=" $(grouped "$mine") | $(grouped "$base") | $(awk -v m="$mine" -v b="$base" \
          'BEGIN { printf "%.3fx", m / b }') |"
      done
    done
    echo "$row ≤ ${goal}x |"
  done <<<"$outcomes"
  echo
  if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 100 --runs 2000 --export-markdown "$out/wall.md" \
      "$floor_program numbers 1024" "$program -b 1 -t 1024" "$program -b 2147483647 -t 1024" \
      >"$out/hyperfine.log" 2>&1
    cat "$out/wall.md"
    echo
  fi
done
