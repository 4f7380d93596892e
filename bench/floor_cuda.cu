// SPDX-License-Identifier: MIT
// The floor of a CUDA build: bench/floor.c as nvcc builds it with the same CUDA runtime, plus
// one kernel that the runtime registers at start, as it registers gpurand's. The numbers and
// the device report also ask the runtime for its devices and versions first, as gpurand asks
// before it chooses the device that serves them.
#include <cuda_runtime.h>

#include <cstring>

__global__ void floorKernel(double* out) { out[threadIdx.x] = 0.0; }

// What gpurand asks the runtime before a run: the counts are not the floor's to print.
static void askTheRuntime() {
  int count = 0, driver = 0, runtime = 0;
  cudaGetDeviceCount(&count);
  cudaDriverGetVersion(&driver);
  cudaRuntimeGetVersion(&runtime);
}

#define main floorMain
#include "floor.c"
#undef main

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "numbers") == 0 || std::strcmp(argv[1], "report") == 0))
    askTheRuntime();
  return floorMain(argc, argv);
}
