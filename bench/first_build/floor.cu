// SPDX-License-Identifier: MIT
#include <curand_kernel.h>

__global__ void draw(double* out) {
  curandState state;
  curand_init(clock64(), 0, 0, &state);
  out[threadIdx.x] = curand_uniform_double(&state);
}

int main() {
  draw<<<1, 1>>>(nullptr);
  return cudaDeviceSynchronize() == cudaSuccess ? 0 : 1;
}
