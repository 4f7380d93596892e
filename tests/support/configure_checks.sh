# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The one harness of the configure checks, sourced by a script of rows: the configure tests of
# tests/cmake/, and .ci/pypi_toolchains for the toolkits from PyPI that cannot serve. Each row
# configures the project once, in a folder of its own beside the others' (configuring takes
# most of a check's time in a single process), as many at once as it has job slots (taken
# from make's jobserver as it is sourced, and given back once every row has ended:
# tests/support/job_slots.sh), and expects the exit status and every phrase it names in the
# log; the verdicts are read in order once every row has ended.
#   check MODE NVCC STATUS PHRASE... [-- CMAKE_WORD...]   GPURAND_CUDA=MODE with that nvcc
#   check_flags TEXT          the row before compiled the device code with TEXT
#   judge_checks              prints the verdicts; its status is the whole harness's
# The sourcing script sets configure_source and configure_work (emptied here), and may define
# configure_command, which runs cmake with the words it is given; plain cmake otherwise.
# shellcheck source=tests/support/job_slots.sh
. "$(dirname "${BASH_SOURCE[0]}")/job_slots.sh"
rm -rf "${configure_work:?}"
mkdir -p "$configure_work"
job_slots_take

configured=0 verdicts=() flag_checks=()
if ! declare -F configure_command >/dev/null; then
  configure_command() { cmake "$@"; }
fi

# NVCC is a path, or the name of a file in configure_work (a stand-in).
check() {
  local mode=$1 nvcc=$2 status=$3 phrases=() words=()
  shift 3
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    phrases+=("$1")
    shift
  done
  [ $# -eq 0 ] || words=("${@:2}")
  [[ $nvcc == /* ]] || nvcc=$configure_work/$nvcc
  while [ "$(jobs -rp | wc -l)" -ge "$job_slots" ]; do wait -n || true; done
  configured=$((configured + 1))
  check_dir="$configure_work/build-$configured"
  verdicts+=("$check_dir.verdict")
  configure_and_judge "$check_dir" "$mode" "$nvcc" "$status" "${#phrases[@]}" "${phrases[@]}" \
    "${words[@]}" >"$check_dir.verdict" 2>&1 &
}
configure_and_judge() {
  local dir=$1 mode=$2 nvcc=$3 status=$4 count=$5 got=0 said phrase missing=()
  shift 5
  local phrases=("${@:1:count}")
  shift "$count"  # the rest goes to cmake
  # shellcheck disable=SC2154  # set by the sourcing script
  configure_command -S "$configure_source" -B "$dir" -DGPURAND_CUDA="$mode" \
    -DCMAKE_CUDA_COMPILER="$nvcc" -DBUILD_TESTING=OFF "$@" >"$dir.log" 2>&1 || got=$?
  said=$(tr -s ' \n' ' ' <"$dir.log")
  for phrase in "${phrases[@]}"; do
    grep -qF -- "$phrase" <<<"$said" || missing+=("$phrase")
  done
  if [ "$got" -ne "$status" ] || [ ${#missing[@]} -gt 0 ]; then
    echo "FAIL: GPURAND_CUDA=$mode with $nvcc $*: exit $got (expected $status)," \
      "not said: $(printf '[%s] ' "${missing[@]}")log:"
    cat "$dir.log"
  else
    echo "ok: GPURAND_CUDA=$mode with $nvcc $*: $(printf '[%s] ' "${phrases[@]}")"
  fi
}

check_flags() {
  verdicts+=("$check_dir.flags.verdict")
  flag_checks+=("$check_dir" "$1")
}
judge_flags() {
  local flags="$1/CMakeFiles/gpurand_generation.dir/flags.make"
  if grep -qF -- "$2" "$flags"; then
    echo "ok: compiled with $2"
  else
    echo "FAIL: not compiled with $2:"
    grep CUDA_FLAGS "$flags"
  fi
}

judge_checks() {
  local i verdict failures=0
  wait
  job_slots_give_back
  for ((i = 0; i < ${#flag_checks[@]}; i += 2)); do
    judge_flags "${flag_checks[i]}" "${flag_checks[i + 1]}" >"${flag_checks[i]}.flags.verdict" 2>&1
  done
  for verdict in "${verdicts[@]}"; do
    cat "$verdict"
    if [[ $(head -c 5 "$verdict") == FAIL: ]]; then failures=$((failures + 1)); fi
  done
  [ "$failures" -eq 0 ]
}
