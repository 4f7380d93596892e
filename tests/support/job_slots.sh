# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Job slots, sourced by .ci/lib.sh and by the configure checks' harness: how many jobs a run
# may start, shared with the make that runs it (CI's, .ci/run) through make's jobserver, which
# MAKEFLAGS names (--jobserver-auth=R,W: a pipe's two descriptors, as GNU make 4.3 passes
# them to a recipe marked recursive; fifo:PATH from make 4.4). Each free slot is a byte in
# that pipe: reading it takes the slot, writing it back gives it back. A job always holds one
# slot, the one it was started in. cmake --build (the Makefiles generator) joins the
# jobserver by itself; what cannot (ctest, dpkg-buildpackage, the configure checks) takes
# the slots that are free as it starts.
# Where MAKEFLAGS names no jobserver (a script run by hand), the slots are MAKEFLAGS' -jN,
# and without one, the machine's cores (nproc): builds_in_job_slots gives that level to the
# builds as well. A jobserver that MAKEFLAGS names but that cannot be reached (a recipe not
# marked recursive) leaves one slot, as make itself then runs one job.

# Sets job_slots_read and job_slots_write to the jobserver's descriptors; status 1 where
# MAKEFLAGS names none, 2 where it cannot be reached.
job_slots_jobserver() {
  local word auth=""
  for word in ${MAKEFLAGS:-}; do
    case $word in --jobserver-auth=*) auth=${word#*=} ;; esac
  done
  case $auth in
    '') return 1 ;;
    fifo:*)
      [ -p "${auth#fifo:}" ] || return 2
      exec {job_slots_read}<>"${auth#fifo:}"
      job_slots_write=$job_slots_read ;;
    *,*)
      job_slots_read=${auth%,*} job_slots_write=${auth#*,}
      [ -p "/dev/fd/$job_slots_read" ] && [ -p "/dev/fd/$job_slots_write" ] || return 2 ;;
    *) return 2 ;;
  esac
}

# The slots where no jobserver is at hand.
job_slots_without_jobserver() {
  local word
  for word in ${MAKEFLAGS:-}; do
    case $word in -j[1-9]*) echo "${word#-j}"; return ;; esac
  done
  nproc
}

# job_slots_take [MOST]: sets job_slots to the slots that this run may use now, no more than
# MOST where it is given: its own and those that the jobserver has free, which it keeps
# (job_slots_tokens) until job_slots_give_back.
job_slots_take() {
  local most=${1:-0} token status=0
  job_slots_tokens=""
  job_slots_jobserver || status=$?
  case $status in
    0)
      # A slot is free if its byte can be read at once.
      while [ "$most" -eq 0 ] || [ $((1 + ${#job_slots_tokens})) -lt "$most" ]; do
        LC_ALL=C IFS= read -r -N 1 -t 0.01 -u "$job_slots_read" token || break
        job_slots_tokens+=$token
      done
      job_slots=$((1 + ${#job_slots_tokens})) ;;
    1) job_slots=$(job_slots_without_jobserver) ;;
    *) job_slots=1 ;;
  esac
  if [ "$most" -gt 0 ] && [ "$job_slots" -gt "$most" ]; then job_slots=$most; fi
}

job_slots_give_back() {
  [ -z "${job_slots_tokens:-}" ] || printf '%s' "$job_slots_tokens" >&"$job_slots_write"
  job_slots_tokens=""
}

# with_job_slots [--most N] COMMAND...: runs COMMAND (a program or a function) in the slots
# that are free as it starts, no more than N where it is given (the jobs that it has to run,
# where they are fewer), every {jobs} in its words replaced by their number, and gives them
# back as it ends, whether it passes, fails or is stopped by a signal.
with_job_slots() {
  local most=0
  if [ "$1" = --most ]; then
    most=$2
    shift 2
  fi
  (
    job_slots_take "$most"
    trap job_slots_give_back EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    words=()
    for word; do words+=("${word//\{jobs\}/$job_slots}"); done
    "${words[@]}"
  )
}

# Where MAKEFLAGS names no jobserver and no level, gives cmake --build's make (exported) one
# job for each core.
builds_in_job_slots() {
  case " ${MAKEFLAGS:-} " in
    *' --jobserver-auth='* | *' -j'[1-9]*) ;;
    *)
      MAKEFLAGS="${MAKEFLAGS:+$MAKEFLAGS }-j$(job_slots_without_jobserver)"
      export MAKEFLAGS ;;
  esac
}
