// SPDX-License-Identifier: MIT
// LeakSanitizer's suppressions for NVIDIA's libraries in the sanitized CUDA build, compiled
// once into every program that links gpurand_cli, so that they hold however a program starts:
// the tests start gpurand with an environment of their own, and GoogleTest's discovery runs the
// test programs at build time. CUDA 11.8's runtime leaves allocations of the driver library
// (libcuda.so.1) unreleased at exit and unloads that library first, so their frames show as
// an unknown module under the static runtime's own functions, all named __cudart<number>.
// Nothing of gpurand's is named so, and a leak of gpurand's is still reported.
#include <sanitizer/lsan_interface.h>

// Quietly: the program's standard error is part of what the tests compare.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:__cudart\n"
         "leak:libcuda.so\n";
}
