#include <cuda_runtime.h>

// The host compiler searches its own folders before nvcc's: another toolkit's headers there
// would be compiled against this nvcc's runtime library.
#if CUDART_VERSION != __CUDACC_VER_MAJOR__ * 1000 + __CUDACC_VER_MINOR__ * 10
#error "gpurand: the CUDA headers in use are not this nvcc's own"
#endif

__global__ void probe(double* out) { out[threadIdx.x] = 1.0; }

int main() { probe<<<1, 1>>>(nullptr); }
