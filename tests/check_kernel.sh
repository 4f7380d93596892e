#!/usr/bin/env bash
# Compiles the kernel as the build does and checks what ptxas and the PTX show of it.
set -euo pipefail
nvcc=$1 arch=$2 source=$3 work=$4
mkdir -p "$work"
flags=(-std=c++17 -I"$source" -arch="sm_$arch")

"$nvcc" "${flags[@]}" -ptx "$source/generation/cuda_rand.cu" -o "$work/cuda_rand.ptx"
"$nvcc" "${flags[@]}" -cubin -Xptxas -v "$source/generation/cuda_rand.cu" -o "$work/cuda_rand.cubin" \
  2>"$work/ptxas.txt"
cat "$work/ptxas.txt"

fail() { echo "FAIL: $*"; exit 1; }
grep -q "Compiling entry function '_Z8cudaRandPd'" "$work/ptxas.txt" || fail "no entry _Z8cudaRandPd"
grep -q "0 bytes stack frame, 0 bytes spill stores, 0 bytes spill loads" "$work/ptxas.txt" ||
  fail "the kernel has a stack frame or spills"
if grep -E "Used [0-9]+ registers" "$work/ptxas.txt" | grep -Eq "[1-9][0-9]* bytes smem"; then
  fail "the kernel uses shared memory"
fi

# Only the kernel's own body: the cuRAND tables are data, not code.
body=$(sed -n '/\.entry _Z8cudaRandPd/,/^}/p' "$work/cuda_rand.ptx")
[ -n "$body" ] || fail "no PTX body for _Z8cudaRandPd"
stores=$(grep -c 'st\.global' <<<"$body" || true)
loads=$(grep -c 'ld\.global' <<<"$body" || true)
clock32=$(grep -c '%clock;' <<<"$body" || true)
clock64=$(grep -c '%clock64' <<<"$body" || true)
echo "global stores: $stores, global loads: $loads, %clock reads: $clock32, %clock64 reads: $clock64"
[ "$stores" -eq 1 ] || fail "expected one global store"
[ "$loads" -eq 0 ] || fail "expected no global load"
[ "$clock32" -eq 1 ] && [ "$clock64" -eq 0 ] || fail "expected one read of the 32-bit %clock"
echo "kernel checks passed"
