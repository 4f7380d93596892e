# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the scripts of .ci/ and bench/ share, sourced by them: their --help and the refusal
# of an option they do not take, fail (tests/support/checks.sh), apt-get, the Debian mirror
# of this machine's APT sources, root's subordinate ids, the Debian packages that a driver
# needs, /usr/local hidden, ctest's verdicts from its JUnit file, a TMPDIR of a run's own, the
# job slots of make's jobserver (tests/support/job_slots.sh) and a workflow preset run in them.

# shellcheck source=tests/support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tests/support/checks.sh"
# shellcheck source=tests/support/job_slots.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tests/support/job_slots.sh"

# The script's help: its header, the comments after its first lines up to its code, which
# say what it does and end with its Usage lines.
script_help() {
  sed -n '2,${/^#/!q; /^# SPDX-License-Identifier:/d; /^# shellcheck /d; s/^# \{0,1\}//p}' "$0"
}

# usage_error MESSAGE: the message and the script's Usage lines on standard error, status 2.
usage_error() {
  {
    echo "$0: $*"
    script_help |
      awk '/^Usage:/ { usage = 1; print; next } usage && /^ / { print; next } { usage = 0 }'
  } >&2
  exit 2
}

# script_arguments [OPTION...] -- ARGUMENT...: the first thing a script does with its
# arguments, before it starts anything. Where one is -h or --help, prints the script's help
# and ends it with status 0; where one is an option that is none of the OPTIONs it takes (a
# word that begins with "-"), refuses it as usage_error does.
script_arguments() {
  local taken=() argument
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    taken+=("$1")
    shift
  done
  shift
  for argument; do
    case $argument in
      -h | --help)
        script_help
        exit 0 ;;
    esac
  done
  for argument; do
    case $argument in
      -*) [[ " ${taken[*]} " == *" $argument "* ]] || usage_error "no option $argument" ;;
    esac
  done
}

# apt-get, non-interactive, waiting for another run's lock instead of failing on it: dpkg's
# by apt's own timeout, and the package lists' (which apt-get update takes at once or fails
# on) by trying again, for as long.
apt_get() {
  local tries=0 status errors
  while :; do
    status=0
    { errors=$(DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 "$@" 2>&1 >&3); } 3>&1 ||
      status=$?
    if [ "$status" -eq 0 ] || [ $((tries += 1)) -ge 600 ] ||
      [[ $errors != *"Could not get lock /var/lib/apt/lists/lock"* ]]; then
      [ -z "$errors" ] || echo "$errors" >&2
      return "$status"
    fi
    [ "$tries" -gt 1 ] || echo "apt-get: another apt holds the package lists; waiting for it" >&2
    sleep 2
  done
}

# The Debian mirror that this machine's APT sources take its release's main area from, as
# apt itself reads them (deb822 and one-line files alike, less those disabled), so that a
# script which adds APT sources or makes a root uses the same one.
debian_mirror() {
  local codename mirror
  # shellcheck source=/dev/null
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  # shellcheck disable=SC2016 # apt's own format
  mirror=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' \
    'Target-Of: deb' "Release: $codename" 'Component: main' | head -n 1)
  [ -n "$mirror" ] || fail "APT's sources have no deb source of $codename's main area"
  echo "$mirror"
}

# Gives root subordinate ids where it has none, as a user namespace of unshare --map-auto
# (autopkgtest's unshare test bed) needs them: the range of 65536 after the last that
# /etc/subuid and /etc/subgid hold, from 100000 on, as Debian's useradd gives them to the
# users it makes. Needs root.
subordinate_ids_for_root() {
  local first
  (
    flock 9
    if ! grep -q '^root:' /etc/subuid || ! grep -q '^root:' /etc/subgid; then
      first=$(awk -F: '$2 + $3 > last { last = $2 + $3 } END { print (last > 100000 ? last : 100000) }' \
        /etc/subuid /etc/subgid)
      usermod --add-subuids "$first-$((first + 65535))" --add-subgids "$first-$((first + 65535))" root
      echo "=== root's subordinate ids: $first-$((first + 65535))"
    fi
  ) 9>/run/lock/gpurand-subordinate-ids
}

# Whether a Debian package is installed: for this machine's architecture (or all), or for
# the one that NAME:ARCH names.
installed() {
  local name=${1%%:*} arch=${1#*:}
  [ "$name" != "$1" ] || arch=$(dpkg --print-architecture)
  dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$name" 2>/dev/null |
    grep -Eqx "installed ($arch|all)"
}

# need_packages [--install] PACKAGE...: fails, naming the packages that are missing and the
# command that installs them; with --install, run as root, installs them instead. Where
# dpkg is not at hand, the build's own checks say what is missing.
need_packages() {
  local install=false package missing=()
  if [ "${1:-}" = --install ]; then
    install=true
    shift
  fi
  command -v dpkg-query >/dev/null || return 0
  for package; do installed "$package" || missing+=("$package"); done
  [ ${#missing[@]} -gt 0 ] || return 0
  if $install && [ "$(id -u)" = 0 ]; then
    echo "=== installing ${missing[*]}"
    apt_get update
    apt_get install -y --no-install-recommends "${missing[@]}"
    return
  fi
  {
    echo "$0: it needs these Debian packages, which are not installed:"
    echo "  ${missing[*]}"
    if $install; then
      echo "Run this again as root, which installs them, or install them as root:"
    else
      echo "Install them as root, then run this again:"
    fi
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  } >&2
  exit 1
}

# Runs a command with /usr/local hidden in a private mount namespace, which needs root:
# CUDA 13's headers in /usr/local/include would come before those of Debian's toolkit in
# /usr/include.
without_usr_local() {
  unshare --mount sh -c 'mount -t tmpfs tmpfs /usr/local && exec "$@"' sh "$@"
}

# Runs a command with /usr/local hidden where this run can hide it (as root); otherwise as it
# is, unless CUDA headers in /usr/local/include would shadow the toolkit's.
usr_local_hidden_if_needed() {
  if [ "$(id -u)" = 0 ]; then
    without_usr_local "$@"
  elif [ -e /usr/local/include/cuda_runtime.h ]; then
    fail "CUDA headers in /usr/local/include shadow the toolkit's:" \
      "run this as root, which hides them"
  else
    "$@"
  fi
}

# Each test of a JUnit file that ctest wrote, a line each: its name and "passed", "failed"
# or "skipped" (ctest's notrun: skipped, disabled or not found).
junit_results() {
  python3 - "$1" <<'RESULTS'
import sys
import xml.etree.ElementTree as tree

for case in tree.parse(sys.argv[1]).iter("testcase"):
    if case.find("failure") is not None or case.find("error") is not None:
        result = "failed"
    elif case.find("skipped") is not None or case.get("status") != "run":
        result = "skipped"
    else:
        result = "passed"
    print(case.get("name"), result)
RESULTS
}

# Gives the tests that this run starts a folder of their own as TMPDIR, removed at exit:
# private_tmpdir NAME.
private_tmpdir() {
  run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'rm -rf "$run_tmp"' EXIT
  export TMPDIR=$run_tmp
}

# Fails where the tests left anything in that folder: nothing_left_behind WHOSE_TESTS.
nothing_left_behind() {
  local left
  left=$(find "$run_tmp" -mindepth 1 -maxdepth 1)
  [ -z "$left" ] || fail "$1 left these behind in TMPDIR:"$'\n'"$left"
}

# workflow PRESET [COMMAND...]: what cmake --workflow --preset PRESET does, a step at a time,
# each through COMMAND (such as usr_local_hidden_if_needed) where one is given: configure,
# build (whose make joins the jobserver) and test, ctest in the job slots free as it starts,
# no more than it has tests.
workflow() {
  local preset=$1 tests
  shift
  "$@" cmake --preset "$preset" && "$@" cmake --build --preset "$preset" &&
    tests=$("$@" ctest --preset "$preset" --show-only | sed -n 's/^Total Tests: //p') &&
    with_job_slots --most "$((tests > 0 ? tests : 1))" "$@" ctest --preset "$preset" \
      --parallel '{jobs}'
}

# The rows of .ci/debian-releases: a codename, its version and its python each.
debian_releases() {
  sed '/^#/d; /^[[:space:]]*$/d' "$(dirname "${BASH_SOURCE[0]}")/debian-releases"
}

# debian_release CODENAME [FIELD]: fails where .ci/debian-releases has no row for the
# codename; otherwise prints the field named (version or python), if one is.
debian_release() {
  local row
  row=$(debian_releases | awk -v codename="$1" '$1 == codename')
  [ -n "$row" ] || fail "no Debian release $1 in .ci/debian-releases"
  case ${2:-} in
    '') ;;
    version) awk '{ print $2 }' <<<"$row" ;;
    python) awk '{ print $3 }' <<<"$row" ;;
    *) fail "debian_release: no field $2" ;;
  esac
}
