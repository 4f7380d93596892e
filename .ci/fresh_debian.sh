#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's commands on a fresh Debian root made with debootstrap, as a new user
# meets them: the main job and the tests as root; the tests as a second user while root runs
# them again; the Debian package with its man pages, completion and decimal comma; and an
# installation into a user's ~/.local. Run by hand, as root, with the Debian mirror of this
# machine's APT sources in reach; it tests the committed tree (HEAD), and removes the root at
# the end. GPURAND_PRISTINE_ROOT names an untouched debootstrap root of the release to copy
# instead of making one; GPURAND_FUZZ_SECONDS (5 unless set) bounds the fuzzing run.
# Usage: fresh_debian.sh [--release bookworm|trixie]   (Debian 12, the default, or 13)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
fuzz_seconds=${GPURAND_FUZZ_SECONDS:-5}
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
# shellcheck source=.ci/debian_root.sh
. .ci/debian_root.sh

release=bookworm
if [ $# -gt 0 ]; then
  if [ $# -ne 2 ] || [ "$1" != --release ] || ! [[ $2 =~ ^(bookworm|trixie)$ ]]; then
    fail "usage: $0 [--release bookworm|trixie]"
  fi
  release=$2
fi

# The first fenced block after the README heading given, as its lines.
readme_block() {
  local block
  block=$(awk -v heading="$1" '
    $0 == heading { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' README.md)
  [ -n "$block" ] || fail "the README has no block under \"$1\""
  printf '%s\n' "$block"
}
get_source=$(readme_block "## Get the source")
main_job=$(readme_block "## Build and run the main job")
tests_block=$(readme_block "## Build and pass the tests")
as_root=$(readme_block "### As root: the Debian package")
as_user=$(readme_block "### As a user: into ~/.local")
decimal_comma=$(readme_block "### The decimal comma")
test_command=$(grep -x 'bash .ci/check.sh' <<<"$tests_block") ||
  fail "the README's test block does not run bash .ci/check.sh"

# One list of packages: the README's test block, .ci/run and check.sh read it.
for reader in "$tests_block" "$(cat .ci/run)" "$(cat .ci/check.sh)"; do
  grep -q '.ci/debian-packages' <<<"$reader" ||
    fail "a package list other than .ci/debian-packages: $reader"
done

debian_root "$release" "${TMPDIR:-/tmp}"
chroot "$root" useradd -m -s /bin/bash tester
export GPURAND_FUZZ_SECONDS=$fuzz_seconds DEBIAN_FRONTEND=noninteractive
export DEBIAN_ROOT_KEEP=GPURAND_FUZZ_SECONDS,DEBIAN_FRONTEND

echo "=== the source, without git"
[[ $(head -n 1 <<<"$get_source") == "git archive --prefix=gpurand/ -o gpurand.tar.gz HEAD "* ]] ||
  fail "the README makes its archive otherwise"
git -C "$repo" archive --prefix=gpurand/ -o "$root/root/gpurand.tar.gz" HEAD
cp "$root/root/gpurand.tar.gz" "$root/home/tester/"
chroot "$root" chown tester: /home/tester/gpurand.tar.gz
unpack=$(sed -n 2p <<<"$get_source")

echo "=== the main job, as root"
main_output=$(printf '%s\n%s\n' "$unpack" "$main_job" | in_root root main-job 2>&1) || {
  echo "$main_output"
  fail "the main job"
}
numbers=$(tail -n 4 <<<"$main_output")
printf '%s\n' "$numbers"
[ "$(grep -Ecx '[01]\.[0-9]{6}' <<<"$numbers")" -eq 4 ] ||
  fail "the main job did not print four numbers with a point"

echo "=== the tests before their packages: check.sh names them"
printf 'cd gpurand\n%s\n' "$test_command" | in_root root no-packages >"$root/root/no-packages.log" 2>&1 &&
  fail "check.sh passed without its packages"
cat "$root/root/no-packages.log"
if ! grep -q 'not installed:$' "$root/root/no-packages.log" ||
  ! grep -q '^  apt-get update && apt-get install -y --no-install-recommends clang ' \
    "$root/root/no-packages.log"; then
  fail "check.sh did not name the missing packages"
fi

echo "=== the tests, as root"
printf 'cd gpurand\n%s\n' "$tests_block" | in_root root tests >"$root/root/tests.log" 2>&1 || {
  tail -n 50 "$root/root/tests.log"
  fail "the tests as root"
}
grep -E '^=== |tests passed|Skipped' "$root/root/tests.log"
grep -q 'CurandHeader.NotFound (Skipped)' "$root/root/tests.log" ||
  fail "the skipped comparison with cuRAND's header is not shown"

echo "=== the tests as a user, while root runs them again"
printf '%s\n%s\n' "$unpack" "$test_command" |
  in_root tester user-tests >"$root/root/user-tests.log" 2>&1 &
user_tests=$!
printf 'cd gpurand\n%s\n' "$test_command" |
  in_root root tests-again >"$root/root/tests-again.log" 2>&1 || {
  tail -n 50 "$root/root/tests-again.log"
  fail "root's second test run"
}
wait "$user_tests" || {
  tail -n 50 "$root/root/user-tests.log"
  fail "the tests as a user"
}
grep -E 'tests passed' "$root/root/user-tests.log"
left=$(find "$root/tmp" -mindepth 1 -maxdepth 1)
[ -z "$left" ] || fail "the tests left this in /tmp: $left"

echo "=== the Debian package, man, completion and the decimal comma, as root"
in_root root install <<STEP
cd gpurand
$as_root
apt-get -o DPkg::Lock::Timeout=1200 install -y man-db bash-completion >/dev/null
$decimal_comma
echo '. /usr/share/bash-completion/bash_completion' >>/root/.bashrc
STEP
in_root root installed <<'STEP'
. gpurand/tests/support/checks.sh
[ "$(command -v gpurand)" = /usr/bin/gpurand ] || fail "gpurand is not /usr/bin/gpurand"
dpkg-query -W -f='${Depends}\n' gpurand | grep -q '^libc6 (>= ' || fail "the package's Depends"
gpurand -b 1 -t 3 | grep -Eqx '[01],[0-9]{6}' || fail "no decimal comma after locale-gen"
[ "$(LANG=C.UTF-8 man -w gpurand)" = /usr/share/man/man1/gpurand.1.gz ] || fail "man -w, C.UTF-8"
[ "$(LANG=ru_RU.UTF-8 man -w gpurand)" = /usr/share/man/ru/man1/gpurand.1.gz ] ||
  fail "man -w, ru_RU.UTF-8"
for lang in C C.UTF-8 ru_RU.UTF-8; do
  warnings=$(LANG=$lang MANWIDTH=80 man gpurand 2>&1 >/dev/null) || fail "man under $lang"
  [ -z "$warnings" ] || fail "man under $lang warns: $warnings"
done
LANG=C.UTF-8 MANWIDTH=80 man gpurand 2>/dev/null | grep -q '^NAME' || fail "the English page"
LANG=ru_RU.UTF-8 MANWIDTH=80 man gpurand 2>/dev/null | grep -q '^ИМЯ' || fail "the Russian page"
completion=$(bash -ic '_completion_loader gpurand; complete -p gpurand' 2>/dev/null)
[ "$completion" = "complete -F _gpurand gpurand" ] || fail "root's completion: $completion"
echo "the package, its man pages, completion and the decimal comma work"
STEP

echo "=== ~/.local, as a user"
printf 'cd gpurand\n%s\n%s\n' "$(sed -n 2p <<<"$main_job")" "$as_user" |
  in_root tester user-install >"$root/root/user-install.log" 2>&1 || {
  tail -n 30 "$root/root/user-install.log"
  fail "the installation into ~/.local"
}
# A new login, in which ~/.profile finds ~/.local/bin.
in_root tester user-installed <<'STEP'
. gpurand/tests/support/checks.sh
[ "$(command -v gpurand)" = "$HOME/.local/bin/gpurand" ] || fail "gpurand is not in ~/.local/bin"
[ "$(LANG=C.UTF-8 man -w gpurand)" = "$HOME/.local/share/man/man1/gpurand.1" ] ||
  fail "man -w finds $(LANG=C.UTF-8 man -w gpurand)"
completion=$(bash -ic '_completion_loader gpurand; complete -p gpurand' 2>/dev/null)
[ "$completion" = "complete -F _gpurand gpurand" ] || fail "the user's completion: $completion"
echo "~/.local: the program, its man page and completion are found"
STEP
echo "fresh Debian $release: the README's commands work as written"
