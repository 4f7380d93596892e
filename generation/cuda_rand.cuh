#pragma once

// The kernel; registered with the runtime under its device name _Z8cudaRandPd.
__global__ void cudaRand(double* buffer);
