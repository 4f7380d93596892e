// SPDX-License-Identifier: MIT
// Compiled as CUDA for the device only, this proves what nvcc takes: its flags, the
// architectures, its host compiler. Compiled as C++ by nvcc's host compiler, it is the host
// side that the C++ compiler must link with its own C++ library and the CUDA runtime
// (main.cpp).
#include <cuda_runtime_api.h>

#include <stdexcept>
#include <string>

// The host compiler searches its own folders before nvcc's: another toolkit's headers there
// would be compiled against this nvcc's runtime library.
#if defined(__CUDACC__) && CUDART_VERSION != __CUDACC_VER_MAJOR__ * 1000 + __CUDACC_VER_MINOR__ * 10
#error "gpurand: the CUDA headers in use are not this nvcc's own"
#endif

#ifdef __CUDACC__
__global__ void probe(double* out) { out[threadIdx.x] = 1.0; }
#endif

// Strings and exceptions, as the program's host side uses them: what they need of the C++
// library is what nvcc's host compiler expects to find at the link.
int launchProbe(int threads) {
  if (threads > 1024) throw std::invalid_argument(std::to_string(threads));
  int devices = 0;
  if (cudaGetDeviceCount(&devices) != cudaSuccess) devices = 0;
  return static_cast<int>(std::to_string(threads + devices).size());
}
