# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A fresh Debian root for a script to run steps in, sourced by it: debian_root RELEASE PARENT
# makes one with debootstrap in a new folder under PARENT (a copy of GPURAND_PRISTINE_ROOT,
# an untouched debootstrap root of that release, instead where it is set), from the mirror
# that this machine's APT sources use, and sets root to it. It mounts the machine's /proc,
# /dev and /sys in it, and on exit stops what still runs in it, unmounts everything and
# removes it. Needs root.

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

debian_root() {
  local release=$1 parent=$2 mirror
  [ "$(id -u)" -eq 0 ] || fail "debootstrap and chroot need root"
  command -v debootstrap >/dev/null ||
    fail "needs debootstrap: apt-get install -y debootstrap"
  mirror=$(bash "$(dirname "${BASH_SOURCE[0]}")/debian_mirror.sh")
  mkdir -p "$parent"
  root=$(mktemp -d "$parent/gpurand-$release.XXXXXX")
  chmod 755 "$root" # the root of a system, which every user passes through
  trap debian_root_remove EXIT
  if [ -n "${GPURAND_PRISTINE_ROOT:-}" ]; then
    echo "=== a copy of $GPURAND_PRISTINE_ROOT in $root"
    cp -a "$GPURAND_PRISTINE_ROOT/." "$root/"
  else
    # An older debootstrap has no script for a newer release, testing's among them; sid's
    # makes any of them.
    local script=()
    [ -e "/usr/share/debootstrap/scripts/$release" ] || script=(/usr/share/debootstrap/scripts/sid)
    echo "=== debootstrap $release $root $mirror ${script[*]}"
    debootstrap "$release" "$root" "$mirror" "${script[@]}" >"$root.log" 2>&1 || {
      cat "$root.log"
      rm -f "$root.log"
      fail "debootstrap"
    }
    rm -f "$root.log"
  fi
  # shellcheck source=/dev/null
  [ "$(. "$root/etc/os-release" && echo "$VERSION_CODENAME")" = "$release" ] ||
    fail "$root is no Debian $release"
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
