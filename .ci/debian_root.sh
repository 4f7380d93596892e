# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A fresh Debian root for a script to run steps in, sourced by it: debian_root RELEASE PARENT
# makes one with debootstrap in a new folder under PARENT, from the mirror that this
# machine's APT sources use, and sets root to it. Where GPURAND_PRISTINE_ROOTS names a folder,
# the root is a copy of the untouched debootstrap root of that release there, made first
# where it is missing, once however many scripts side by side ask for it. It mounts the
# machine's /proc, /dev and /sys in the root, and on exit stops what still runs in it,
# unmounts everything and removes it. Needs root.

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
  rm -rf "$root"
}

# debootstrap RELEASE DIR, from MIRROR, its output shown only where it fails.
debian_root_debootstrap() {
  local release=$1 dir=$2 script=()
  # An older debootstrap has no script for a newer release, testing's among them; sid's
  # makes any of them.
  [ -e "/usr/share/debootstrap/scripts/$release" ] || script=(/usr/share/debootstrap/scripts/sid)
  echo "=== debootstrap $release $dir $mirror ${script[*]}"
  debootstrap "$release" "$dir" "$mirror" "${script[@]}" >"$dir.log" 2>&1 || {
    cat "$dir.log"
    rm -f "$dir.log"
    fail "debootstrap"
  }
  rm -f "$dir.log"
}

debian_root() {
  local release=$1 parent=$2 mirror
  [ "$(id -u)" -eq 0 ] || fail "debootstrap and chroot need root"
  command -v debootstrap >/dev/null ||
    fail "needs debootstrap: apt-get install -y debootstrap"
  mirror=$(bash "$(dirname "${BASH_SOURCE[0]}")/debian_mirror")
  mkdir -p "$parent"
  root=$(mktemp -d "$parent/gpurand-$release.XXXXXX")
  chmod 755 "$root" # the root of a system, which every user passes through
  trap debian_root_remove EXIT
  if [ -n "${GPURAND_PRISTINE_ROOTS:-}" ]; then
    local pristine=$GPURAND_PRISTINE_ROOTS/$release
    mkdir -p "$GPURAND_PRISTINE_ROOTS"
    # The first to come makes it, in a folder of its own, named pristine once it is whole;
    # the others wait on the lock. Nothing is ever mounted in it or run in it.
    (
      flock 9
      if [ ! -d "$pristine" ]; then
        rm -rf "$pristine.making"
        mkdir "$pristine.making"
        debian_root_debootstrap "$release" "$pristine.making"
        mv "$pristine.making" "$pristine"
      fi
    ) 9>"$pristine.lock"
    echo "=== a copy of $pristine in $root"
    cp -a "$pristine/." "$root/"
  else
    debian_root_debootstrap "$release" "$root"
  fi
  # shellcheck source=/dev/null
  [ "$(. "$root/etc/os-release" && echo "$VERSION_CODENAME")" = "$release" ] ||
    fail "$root is no Debian $release"
  # A root lives for one run: dpkg need not wait for every file it unpacks to reach the disk.
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/gpurand-unsafe-io"
  if [ "$release" = forky ]; then
    # This machine's mirror is a snapshot, and testing's Release files say for how long they
    # hold, which has passed: in the test root only, apt takes them all the same.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99snapshot-mirror"
  fi
  local point
  for point in proc dev sys; do mount --bind "/$point" "$root/$point"; done
  cp /etc/resolv.conf "$root/etc/resolv.conf"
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
