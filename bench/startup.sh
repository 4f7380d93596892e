#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The start-up of every outcome of gpurand against its floor: a C program that asks for the
# same locale and makes the same kind of libc calls for the same output (bench/floor.c). A run
# does little work, so nearly all it costs is start-up, paid on every call from a script.
# Counted in the user-space instructions of one run (callgrind), which repeat to within a few
# hundred on a busy machine; each outcome with the machine's own locales, and with ru_RU.UTF-8
# built here with localedef and found through LOCPATH, as where it is installed. With
# hyperfine installed, the wall time of the main job as well, which is noisy where others work.
# Needs valgrind and localedef (Debian: valgrind, locales; hyperfine if wanted).
# Usage: bench/startup.sh [PROGRAM_OR_BUILD_DIR...]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null ||
  { echo "valgrind is needed: apt-get install valgrind" >&2; exit 1; }
[ $# -gt 0 ] || set -- build

out=bench/out
mkdir -p "$out"
cc -O2 -Wall -Wextra -o "$out/floor" bench/floor.c
locales=$PWD/$out/locales
mkdir -p "$locales"
[ -e "$locales/ru_RU.UTF-8/LC_NUMERIC" ] || localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" ||
  [ -e "$locales/ru_RU.UTF-8/LC_NUMERIC" ]

# instructions LOCPATH COMMAND...: the user-space instructions of one run, whatever its status;
# an empty LOCPATH leaves the system's locales alone
instructions() {
  local locpath=$1 count
  shift
  count=$(env ${locpath:+LOCPATH=$locpath} valgrind --tool=callgrind \
    --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p' || true)
  [ -n "$count" ] || { echo "callgrind counted nothing in $*" >&2; exit 1; }
  echo "$count"
}

# 1234567 as 1,234,567
grouped() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; }

# Whether a libcuda.so.1 that the loader knows of is there (a CUDA build without one skips
# the driver's start).
driver_library_found() {
  local library
  for library in $(ldconfig -p | sed -n 's/^\s*libcuda\.so\.1 .*=> //p'); do
    [ ! -e "$library" ] || return 0
  done
  return 1
}

# Whether the floor printed what gpurand printed: the same bytes, or as many random numbers.
same_output() {
  if [ "$1" = numbers ]; then
    [ "$(wc -l <"$out/stdout")" = "$(wc -l <"$out/floor.stdout")" ]
  else
    cmp -s "$out/stdout" "$out/floor.stdout" && cmp -s "$out/stderr" "$out/floor.stderr"
  fi
}

# outcome | gpurand's arguments | its floor ("text N": N lines flushed as they are written)
outcomes='main job|-b 1 -t 1024|numbers 1024
main job, most blocks|-b 2147483647 -t 1024|numbers 1024
version|-v|version
manual|-h|text 10
usage||text 0
missing arguments|-b 1|text 1
device report|-i|text 0
rejected value|-b x|text 0'

for target in "$@"; do
  program=$target
  [ ! -d "$target" ] || program=$target/gpurand
  [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
  echo "== $program ($(stat -c %s "$program") bytes)"
  echo
  echo "Here: ru_RU.UTF-8 $(locale -a | grep -qix 'ru_RU.utf8' || echo 'not ')installed," \
    "the CUDA driver library $(driver_library_found || echo 'not ')installed."
  echo
  echo "| outcome | arguments | gpurand | floor | ratio |" \
    "ru_RU.UTF-8 through LOCPATH: gpurand | floor | ratio | goal |"
  echo "|---|---|---|---|---|---|---|---|---|"
  while IFS='|' read -r outcome arguments floor_kind; do
    # shellcheck disable=SC2086
    "$program" $arguments >"$out/stdout" 2>"$out/stderr" || true
    read -ra floor <<<"$out/floor $floor_kind"
    case $floor_kind in
      version) read -ra floor <<<"$out/floor version $(sed 's/^v//; s/\./ /g' "$out/stdout")" ;;
      text*)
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
    row="| $outcome | \`$arguments\` |"
    for locpath in "" "$locales"; do
      # shellcheck disable=SC2086
      mine=$(instructions "$locpath" "$program" $arguments)
      base=$(instructions "$locpath" "${floor[@]}")
      row+=" $(grouped "$mine") | $(grouped "$base") | $(awk -v m="$mine" -v b="$base" \
        'BEGIN { printf "%.3fx", m / b }') |"
    done
    echo "$row ≤ ${goal}x |"
  done <<<"$outcomes"
  echo
  if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 100 --runs 2000 --export-markdown "$out/wall.md" \
      "$out/floor numbers 1024" "$program -b 1 -t 1024" "$program -b 2147483647 -t 1024" \
      >"$out/hyperfine.log" 2>&1
    cat "$out/wall.md"
    echo
  fi
done
