#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's commands on a fresh Debian root made with debootstrap, as a new user
# meets them: the main job and the tests as root; the tests as a second user while root runs
# them again; the Debian package and its own tests (debian/tests, under autopkgtest on the
# root itself), then the decimal comma and those of its tests that meet the system's locales
# again with ru_RU.UTF-8 generated; lintian; and an installation into a user's ~/.local.
# Run by hand, as root, with the Debian mirror of this machine's APT sources in reach; it
# tests the committed tree (HEAD), and removes the root at the end. GPURAND_PRISTINE_ROOTS as
# in .ci/debian_root.sh; GPURAND_FUZZ_SECONDS (5 unless set) bounds the fuzzing run.
# --debian-cuda first installs the release's own CUDA toolkit (contrib non-free), so that the
# main job builds the CUDA runtime in and the tests build every CUDA flavour with it;
# --cuda-flavours-only has check.sh build those alone, where another run covers the others
# on the same release;
# --main-job-and-tests stops after the main job and the tests as root, or, with --packages,
# after the package and its tests too, built beside the tests from a second copy of the
# source; --cuda-package (with --debian-cuda) builds and tests the CUDA package after it.
# Usage: fresh_debian.sh [--release bookworm|trixie|forky] [--debian-cuda] [--cuda-flavours-only]
#   [--main-job-and-tests] [--packages] [--cuda-package]   (Debian 12, the default, 13, or testing)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
fuzz_seconds=${GPURAND_FUZZ_SECONDS:-5}
# shellcheck source=.ci/lib.sh
. .ci/lib.sh
script_arguments --release --debian-cuda --cuda-flavours-only --main-job-and-tests --packages \
  --cuda-package -- "$@"
# shellcheck source=.ci/debian_root.sh
. .ci/debian_root.sh

release=bookworm debian_cuda=no everything=yes packages=no cuda_package=no flavours=""
while [ $# -gt 0 ]; do
  case $1 in
    --release)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^(bookworm|trixie|forky)$ ]]; then
        usage_error "--release takes bookworm, trixie or forky"
      fi
      release=$2
      shift 2 ;;
    --debian-cuda) debian_cuda=yes; shift ;;
    --cuda-flavours-only) flavours=" cuda cuda-shared cuda-sanitized"; shift ;;
    --main-job-and-tests) everything=no; shift ;;
    --packages) packages=yes; shift ;;
    --cuda-package) cuda_package=yes; shift ;;
    *) usage_error "no argument $1" ;;
  esac
done
if [ "$debian_cuda" = no ] && { [ "$cuda_package" = yes ] || [ -n "$flavours" ]; }; then
  usage_error "--cuda-package and --cuda-flavours-only need --debian-cuda"
fi

# The fenced block after the README heading given (the first, or the Nth), as its lines.
readme_block() {
  local block
  block=$(awk -v heading="$1" -v wanted="${2:-1}" '
    $0 == heading { found = 1; next }
    found && /^```/ { if (inside && ++seen == wanted) exit; inside = !inside; next }
    inside && seen == wanted - 1 { print }' README.md)
  [ -n "$block" ] || fail "the README has no block ${2:-1} under \"$1\""
  printf '%s\n' "$block"
}
get_source=$(readme_block "## Get the source")
main_job=$(readme_block "## Build and run the main job")
tests_block=$(readme_block "## Build and pass the tests")
as_root=$(readme_block "### As root: the Debian package")
as_root_cuda=$(readme_block "### As root: the Debian package" 2)
package_tests=$(readme_block "### As root: the Debian package" 3)
grep -q '^autopkgtest ../gpurand_.* ./ -- null$' <<<"$package_tests" ||
  fail "the README runs the package's tests otherwise: $package_tests"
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

if [ "$debian_cuda" = yes ]; then
  echo "=== Debian's CUDA toolkit, from contrib non-free"
  in_root root debian-cuda <<'STEP'
tar -xzf gpurand.tar.gz
bash gpurand/.ci/install_cuda_toolkits --sources-only >/dev/null
apt_get install -y --no-install-recommends nvidia-cuda-toolkit >/dev/null
rm -r gpurand
STEP
  configured="gpurand: CUDA runtime built in"
else
  configured="gpurand: emulated device only: no CUDA compiler: not in CMAKE_CUDA_COMPILER, CUDACXX, /usr/local/cuda/bin or PATH"
fi

echo "=== the main job, as root"
main_output=$(printf '%s\n%s\n' "$unpack" "$main_job" | in_root root main-job 2>&1) || {
  echo "$main_output"
  fail "the main job"
}
numbers=$(tail -n 4 <<<"$main_output")
printf '%s\n' "$numbers"
[ "$(grep -Ecx '[01]\.[0-9]{6}' <<<"$numbers")" -eq 4 ] ||
  fail "the main job did not print four numbers with a point"
grep -qF -- "$configured" <<<"$main_output" || {
  echo "$main_output"
  fail "configuring did not say \"$configured\""
}

echo "=== the tests before their packages: check.sh names them"
printf 'cd gpurand\n%s\n' "$test_command" | in_root root no-packages >"$root/root/no-packages.log" 2>&1 &&
  fail "check.sh passed without its packages"
cat "$root/root/no-packages.log"
if ! grep -q 'not installed:$' "$root/root/no-packages.log" ||
  ! grep -q '^  apt-get update && apt-get install -y --no-install-recommends clang ' \
    "$root/root/no-packages.log"; then
  fail "check.sh did not name the missing packages"
fi

# The README's block that builds and installs a package (gpurand or gpurand-cuda), then its
# block that runs the package's tests under autopkgtest, on that package, in the source
# folder given (gpurand unless named); every test must pass, none be skipped, and the tests
# must have met that package installed. Then, as on a Russian machine, with ru_RU.UTF-8
# generated by the README's own block (which must give the decimal comma), the tests that
# meet the system's locales run again: the program's and the man pages' (the project's own
# tests choose their locales through LOCPATH, the completion has none).
package_and_its_tests() {
  local package=$1 block=$2 source=${3:-gpurand} tests localized
  echo "=== the package $package, as root, and its tests under autopkgtest"
  tests=${package_tests//..\/gpurand_/../${package}_}
  localized=$(sed -n 's/^autopkgtest /&--test-name installed-program --test-name man-pages /p' \
    <<<"$tests")
  printf 'cd %s\n%s\n%s\n' "$source" "$block" "$tests" |
    in_root root "package-$package" >"$root/root/package-$package.log" 2>&1 || {
    tail -n 60 "$root/root/package-$package.log"
    fail "the package $package or its tests"
  }
  sed -n '/@@@@ summary/,/^autopkgtest .*Binaries/p' "$root/root/package-$package.log"
  grep -q "^installed: $package [0-9]" "$root/root/package-$package.log" ||
    fail "the tests of $package did not meet it installed"
  echo "=== the tests of $package again, with ru_RU.UTF-8 generated as the README says"
  in_root root "package-$package-russian" >"$root/root/package-$package-russian.log" 2>&1 <<STEP || {
. $source/tests/support/checks.sh
$decimal_comma
gpurand -b 1 -t 3 | grep -Eqx '[01],[0-9]{6}' || fail "no decimal comma after locale-gen"
echo "the README's locale-gen gives the decimal comma"
cd $source
$localized
STEP
    tail -n 60 "$root/root/package-$package-russian.log"
    fail "the tests of $package with ru_RU.UTF-8 generated"
  }
  sed -n -e '/decimal comma$/p' -e '/@@@@ summary/,/^autopkgtest .*Binaries/p' \
    "$root/root/package-$package-russian.log"
}
echo "=== the tests, as root"
# The block's installation first; then, where the run ends with the packages
# (--main-job-and-tests), they are built and tested from a second copy of the source while
# the tests run, side by side: they need nothing that the tests make.
install_block=$(grep -vx "$test_command" <<<"$tests_block")
printf 'cd gpurand\n%s\n' "$install_block" | in_root root test-packages >"$root/root/test-packages.log" 2>&1 || {
  tail -n 50 "$root/root/test-packages.log"
  fail "the test block's installation"
}
packages_beside=""
if [ "$everything" = no ] && [ "$packages$cuda_package" != nono ]; then
  echo "=== the packages, from a copy of the source in packages/, beside the tests"
  in_root root packages-source <<<'mkdir packages && tar -xzf gpurand.tar.gz -C packages'
  (
    # The CUDA package takes the free one's place, so it comes after every check of that one.
    [ "$packages" = no ] || package_and_its_tests gpurand "$as_root" packages/gpurand
    [ "$cuda_package" = no ] || package_and_its_tests gpurand-cuda "$as_root_cuda" packages/gpurand
  ) >"$root/root/packages.log" 2>&1 &
  packages_beside=$!
fi
# With Debian's toolkit the cuda preset is configured with it first, as docs/cuda.md says.
configure_cuda=""
[ "$debian_cuda" = no ] || configure_cuda="cmake --preset cuda -DCMAKE_CUDA_COMPILER=/usr/bin/nvcc"
printf 'cd gpurand\n%s\n%s\n' "$configure_cuda" "$test_command$flavours" |
  in_root root tests >"$root/root/tests.log" 2>&1 || {
  tail -n 50 "$root/root/tests.log"
  fail "the tests as root"
}
grep -E '^=== |tests passed|Skipped' "$root/root/tests.log"
if [ "$debian_cuda" = no ]; then
  grep -q 'CurandHeader.NotFound (Skipped)' "$root/root/tests.log" ||
    fail "the skipped comparison with cuRAND's header is not shown"
else
  # The kernel check reads the device code with the toolkit's own cuobjdump, and the
  # emulated device meets cuRAND's own header: neither may be skipped here.
  in_root root cuda-checks <<'STEP'
cd gpurand
checks='^(Kernel\.ResourcesAndMemoryAccesses|CurandHeader\.DrawsAndUniformDoublesAgreeBitForBit)$'
ctest --test-dir build-cuda -R "$checks" --output-junit "$PWD/checks.xml"
# Both ran: a skipped test is "notrun" in ctest's JUnit file.
[ "$(grep -c 'status="run"' checks.xml)" -eq 2 ]
STEP
fi
if [ "$everything" = no ]; then
  if [ -n "$packages_beside" ]; then
    status=0
    wait "$packages_beside" || status=$?
    cat "$root/root/packages.log"
    [ "$status" -eq 0 ] || fail "the packages or their tests"
  fi
  echo "fresh Debian $release: the main job and the tests pass as written"
  exit 0
fi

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
# Less what the system's tmpfiles.d makes there as packages are installed (X's socket folders
# on testing).
system_tmp=$(awk -v root="$root" '$2 ~ "^/tmp/[^/]+$" { print root $2 }' \
  "$root"/usr/lib/tmpfiles.d/*.conf "$root"/etc/tmpfiles.d/*.conf 2>/dev/null || true)
left=$(find "$root/tmp" -mindepth 1 -maxdepth 1 | grep -vxF -e "$system_tmp" -e "" || true)
[ -z "$left" ] || fail "the tests left this in /tmp: $left"

package_and_its_tests gpurand "$as_root"
# What the package's tests do not check: lintian on the package that the README built.
echo "=== lintian, as root"
in_root root installed <<STEP
. gpurand/tests/support/checks.sh
dpkg-query -W -f='\${Depends}\n' gpurand | grep -q '^libc6 (>= ' || fail "the package's Depends"
(cd gpurand && bash .ci/lintian.sh ../gpurand_*_"\$(dpkg --print-architecture)".changes)
echo "the package is lintian-clean under \$(lintian --version)"
STEP

echo "=== ~/.local, as a user"
printf 'cd gpurand\n%s\n%s\n' "$(sed -n 2p <<<"$main_job")" "$as_user" |
  in_root tester user-install >"$root/root/user-install.log" 2>&1 || {
  tail -n 30 "$root/root/user-install.log"
  fail "the installation into ~/.local"
}
# A new login, in which ~/.profile finds ~/.local/bin.
echo "=== man-db and bash-completion for the user's checks, as root"
in_root root user-tools <<'STEP'
apt_get install -y man-db bash-completion >/dev/null
STEP
in_root tester user-installed <<'STEP'
. gpurand/tests/support/checks.sh
[ "$(command -v gpurand)" = "$HOME/.local/bin/gpurand" ] || fail "gpurand is not in ~/.local/bin"
[ "$(LANG=C.UTF-8 man -w gpurand)" = "$HOME/.local/share/man/man1/gpurand.1" ] ||
  fail "man -w finds $(LANG=C.UTF-8 man -w gpurand)"
completion=$(bash -ic '_completion_loader gpurand; complete -p gpurand' 2>/dev/null)
[ "$completion" = "complete -F _gpurand gpurand" ] || fail "the user's completion: $completion"
echo "~/.local: the program, its man page and completion are found"
STEP
[ "$cuda_package" = no ] || package_and_its_tests gpurand-cuda "$as_root_cuda"
echo "fresh Debian $release: the README's commands work as written"
