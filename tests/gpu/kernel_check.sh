#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the device code of cudaRand as it ships inside the built program, for every
# architecture the build targets, with the cuobjdump of the toolkit that built it (its
# nvdisasm beside it): no stack, no shared or local memory and so no spills, one global
# store, no global load, one read of the 32-bit %clock and none of %clock64.
# Usage: kernel_check.sh CUOBJDUMP EXECUTABLE ARCHITECTURE...
# where each ARCHITECTURE is NN (machine code and PTX), NN-real or NN-virtual; or the one word
# all, all-major or native, which nvcc resolves itself: then every architecture that the
# program holds is checked.
set -euo pipefail
cuobjdump=$1 executable=$2
shift 2
kernel=_Z8cudaRandPd
PATH="$(dirname "$cuobjdump"):$PATH"
failures=0
# A fault is reported, and the check goes on to find the others.
record_failure() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
count() { grep -Ec "$1" <<<"$2" || true; }

machine=() ptx=() chosen_by_nvcc=false
if [[ $* =~ ^(all|all-major|native)$ ]]; then
  chosen_by_nvcc=true
else
  for entry in "$@"; do
    arch=${entry%%-*}
    [ "$entry" = "$arch-virtual" ] || machine+=("$arch")
    [ "$entry" = "$arch-real" ] || ptx+=("$arch")
  done
fi

# Which architectures hold the kernel: the program's other modules hold none.
usage=$("$cuobjdump" -res-usage "$executable")
found_machine=$(awk -v fn="Function $kernel:" '/^arch = sm_/ { arch = substr($3, 4) }
  index($0, fn) { print arch }' <<<"$usage" | sort -n | paste -sd ' ')
if $chosen_by_nvcc; then
  read -ra machine <<<"$found_machine"
  [ ${#machine[@]} -gt 0 ] || record_failure "no machine code for $*"
fi
expected_machine=$(printf '%s\n' "${machine[@]}" | sort -n | paste -sd ' ')
echo "machine code: ${found_machine:-none} (the build targets ${expected_machine:-none})"
[ "$found_machine" = "$expected_machine" ] || record_failure "machine code for other architectures"

for arch in "${machine[@]}"; do
  resources=$(awk -v fn="Function $kernel:" -v want="sm_$arch" '/^arch = / { arch = $3 }
    index($0, fn) && arch == want { getline; print }' <<<"$usage")
  echo "sm_$arch:$resources"
  for zero in STACK SHARED LOCAL; do
    grep -q " $zero:0 " <<<"$resources " || record_failure "sm_$arch: $zero is not 0"
  done

  # The opcodes alone, predicates and operands dropped.
  opcodes=$("$cuobjdump" -sass -arch "sm_$arch" -fun "$kernel" "$executable" 2>/dev/null |
    sed -nE 's|^ */\*[0-9a-f]+\*/ +(@!?U?P[0-9T] +)?([A-Z0-9]+)[. ].*|\2|p')
  [ -n "$opcodes" ] || record_failure "sm_$arch: no machine code for $kernel"
  # Kepler stores to global memory through the generic ST, later GPUs through STG.
  stores=$(count '^(ST|STG)$' "$opcodes")
  loads=$(count '^(LD|LDG)$' "$opcodes")
  spills=$(count '^(LDL|STL)$' "$opcodes")
  shared=$(count '^(LDS|STS)$' "$opcodes")
  echo "sm_$arch: global stores $stores, global loads $loads, local $spills, shared $shared"
  [ "$stores" -eq 1 ] || record_failure "sm_$arch: expected one global store"
  [ "$loads" -eq 0 ] || record_failure "sm_$arch: expected no global load"
  [ "$spills" -eq 0 ] || record_failure "sm_$arch: uses local memory (spills or an array)"
  [ "$shared" -eq 0 ] || record_failure "sm_$arch: uses shared memory"
done

all_ptx=$("$cuobjdump" -ptx "$executable")
found_ptx=$(awk -v entry=".entry $kernel(" '/^arch = sm_/ { arch = substr($3, 4) }
  index($0, entry) { print arch }' <<<"$all_ptx" | sort -n | paste -sd ' ')
$chosen_by_nvcc && read -ra ptx <<<"$found_ptx"
expected_ptx=$(printf '%s\n' "${ptx[@]}" | sort -n | paste -sd ' ')
echo "PTX: ${found_ptx:-none} (the build targets ${expected_ptx:-none})"
[ "$found_ptx" = "$expected_ptx" ] || record_failure "PTX for other architectures"

for arch in "${ptx[@]}"; do
  # Only the kernel's own body: the cuRAND tables are data, not code.
  body=$(awk -v entry=".entry $kernel(" -v want="sm_$arch" '/^arch = / { arch = $3 }
    arch == want && index($0, entry) { inside = 1 } inside { print } inside && /^}/ { exit }' \
    <<<"$all_ptx")
  [ -n "$body" ] || record_failure "compute_$arch: no PTX body for $kernel"
  stores=$(count 'st\.global' "$body")
  loads=$(count 'ld\.global' "$body")
  clock32=$(count '%clock;' "$body")
  clock64=$(count '%clock64' "$body")
  echo "compute_$arch: global stores $stores, global loads $loads," \
    "%clock reads $clock32, %clock64 reads $clock64"
  [ "$stores" -eq 1 ] || record_failure "compute_$arch: expected one global store"
  [ "$loads" -eq 0 ] || record_failure "compute_$arch: expected no global load"
  if [ "$clock32" -ne 1 ] || [ "$clock64" -ne 0 ]; then
    record_failure "compute_$arch: expected one read of the 32-bit %clock"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "kernel checks passed"
