// SPDX-License-Identifier: MIT
#include <cuda_runtime.h>

#include <stdexcept>
#include <string>

// The host compiler searches its own folders before nvcc's: another toolkit's headers there
// would be compiled against this nvcc's runtime library.
#if CUDART_VERSION != __CUDACC_VER_MAJOR__ * 1000 + __CUDACC_VER_MINOR__ * 10
#error "gpurand: the CUDA headers in use are not this nvcc's own"
#endif

__global__ void probe(double* out) { out[threadIdx.x] = 1.0; }

// Strings and exceptions, as the program's host side uses them: what they need of the C++
// library is what nvcc's host compiler expects to find at the link.
std::string launchProbe(int threads) {
  if (threads > 1024) throw std::invalid_argument(std::to_string(threads));
  probe<<<1, threads>>>(nullptr);
  return std::to_string(threads);
}
