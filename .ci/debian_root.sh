# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A fresh Debian root for a script to run steps in, sourced by it: debian_root RELEASE PARENT
# unpacks the release's root tarball (debian_root_tarball, which sets root_tarball, for
# the tests of a package in a fresh copy of it) into a new folder under PARENT and sets root
# to it. It mounts the machine's /proc, /dev and /sys in the root, which apt, the
# builds and the tests in it need, and on exit stops what still runs in it, unmounts
# everything (the scripts' own bind mounts too) and removes it. Needs root and mmdebstrap.

# shellcheck source=.ci/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# What is mounted inside the root, deepest first.
debian_root_mounts() {
  awk -v root="$root/" 'index($2, root) == 1 { print $2 }' /proc/self/mounts | sort -r
}

debian_root_remove() {
  # Whatever still runs inside the root was started in it by this script.
  local process point
  for process in /proc/[0-9]*; do
    if [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ]; then
      kill "${process#/proc/}" 2>/dev/null || true
    fi
  done
  for point in $(debian_root_mounts); do umount "$point" || true; done
  # Removing the root while the machine's /dev or /proc is mounted in it would remove theirs.
  if [ -n "$(debian_root_mounts)" ]; then
    echo "still mounted in $root, which is left in place: $(debian_root_mounts)" >&2
    return
  fi
  rm -rf "$root" "$root".*.tar
}

# Runs a command with no descriptor open but the standard three. mmdebstrap hands apt a
# descriptor of its own by its number, which apt gives /bin/sh, and dash reads one digit
# only: a stage inherits enough (make's jobserver, the lock) to push that number past 9.
only_standard_streams() {
  (
    for fd in "/proc/$BASHPID/fd/"*; do
      fd=${fd##*/}
      [ "$fd" -le 2 ] || eval "exec $fd>&-"
    done
    exec "$@"
  )
}

# debian_root_mmdebstrap RELEASE TARBALL [AREA...]: an untouched root of the release, as
# debootstrap's default variant makes it (/usr merged where the release has usr-is-merged),
# from the mirror of this machine's APT sources, with its areas (main unless named), its
# output shown only where it fails. A root lives for one run, so dpkg need not wait for
# every file it unpacks to reach the disk. This machine's mirror is a snapshot, and
# testing's Release files say for how long they hold, which has passed: the root of
# testing (.ci/debian-releases), and it alone, takes them all the same.
debian_root_mmdebstrap() {
  local release=$1 tarball=$2 mirror options=()
  shift 2
  mirror=$(debian_mirror)
  options=(--hook-dir=/usr/share/mmdebstrap/hooks/maybe-merged-usr --dpkgopt=force-unsafe-io
    "--components=${*:-main}")
  if [ "$(debian_release "$release" version)" = testing ]; then
    options+=('--aptopt=Acquire::Check-Valid-Until "false"')
  fi
  echo "=== mmdebstrap $release $tarball ${*:-main}"
  only_standard_streams mmdebstrap "${options[@]}" "$release" "$tarball" "$mirror" \
    >"$tarball.log" 2>&1 || {
    cat "$tarball.log"
    rm -f "$tarball.log" "$tarball"
    fail "mmdebstrap $release"
  }
  rm -f "$tarball.log"
}

# debian_root_tarball RELEASE [AREA...]: sets root_tarball to the tarball of the release's
# root (with those areas). Where GPURAND_PRISTINE_ROOTS names a folder, it is RELEASE.tar
# (RELEASE-AREA-....tar) there, made where it is missing, once however many scripts side by
# side ask for it; otherwise one of the root's own, beside it, removed with it.
debian_root_tarball() {
  local name
  name=$(IFS=-; echo "$*")
  if [ -z "${GPURAND_PRISTINE_ROOTS:-}" ]; then
    root_tarball=$root.$name.tar
    debian_root_mmdebstrap "$1" "$root_tarball" "${@:2}"
    return
  fi
  root_tarball=$GPURAND_PRISTINE_ROOTS/$name.tar
  mkdir -p "$GPURAND_PRISTINE_ROOTS"
  # The first to come makes it under a name of its own (mmdebstrap takes the format from the
  # ending), renamed once it is whole; the others wait on the lock.
  (
    flock 9
    [ -f "$root_tarball" ] || {
      debian_root_mmdebstrap "$1" "${root_tarball%.tar}.making.tar" "${@:2}"
      mv "${root_tarball%.tar}.making.tar" "$root_tarball"
    }
  ) 9>"$root_tarball.lock"
}

debian_root() {
  local release=$1 parent=$2
  [ "$(id -u)" -eq 0 ] || fail "mmdebstrap and chroot need root"
  command -v mmdebstrap >/dev/null || fail "needs mmdebstrap: apt-get install -y mmdebstrap"
  mkdir -p "$parent"
  root=$(mktemp -d "$parent/gpurand-$release.XXXXXX")
  chmod 755 "$root" # the root of a system, which every user passes through
  trap debian_root_remove EXIT
  debian_root_tarball "$release"
  echo "=== $root_tarball unpacked in $root"
  tar -xf "$root_tarball" -C "$root"
  # shellcheck source=/dev/null
  [ "$(. "$root/etc/os-release" && echo "$VERSION_CODENAME")" = "$release" ] ||
    fail "$root is no Debian $release"
  local point
  for point in proc dev sys; do mount --bind "/$point" "$root/$point"; done
  mkdir -p "$root/opt/steps"
}

# Runs the script on standard input as USER in a fresh login shell in the root, with the
# variables named in DEBIAN_ROOT_KEEP (comma-separated) kept. The script is a file, and the
# shell's standard input is closed: apt-get and dpkg may read from it. It can call lib.sh's
# apt_get, which waits for another run's lock as it does here.
in_root() {
  local user=$1 step=$2
  { declare -f apt_get; cat; } >"$root/opt/steps/$step.sh"
  chmod 644 "$root/opt/steps/$step.sh"
  chroot "$root" runuser -l "$user" -w "${DEBIAN_ROOT_KEEP:-DEBIAN_FRONTEND}" \
    -c "bash -eo pipefail /opt/steps/$step.sh" </dev/null
}
