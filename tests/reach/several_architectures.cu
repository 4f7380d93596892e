// SPDX-License-Identifier: MIT
// A program whose device code holds machine code for several architectures and PTX, for the
// reach check to read as it reads gpurand's.
__global__ void store(double* buffer) { buffer[threadIdx.x] = 0.0; }

int main() { return 0; }
