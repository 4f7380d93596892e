/* SPDX-License-Identifier: MIT */
// Preloaded into a program under test (LD_PRELOAD), it makes one chosen heap allocation of
// the process fail, or every one from it on, and counts the allocations made:
//   GPURAND_FAIL_ALLOCATION=N    the Nth allocation (counting from 1) returns no memory;
//   GPURAND_FAIL_ALLOCATION=N-   so do the Nth and every later one;
//   GPURAND_COUNT_ALLOCATIONS=F  at a normal exit the number of allocations is written to F;
//   GPURAND_COUNT_ALLOCATIONS_FROM_MAIN=1  allocations are counted from main on, leaving out
//                                those of the start-up before it.
// An allocation is a call of malloc, calloc, realloc (to a size above 0), reallocarray,
// memalign, aligned_alloc, posix_memalign, valloc or pvalloc; operator new calls malloc. The
// C library's own functions are called, so this library allocates nothing itself.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "count_file.h"

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);

static unsigned long allocations;
static unsigned long failingAllocation;  // 0: none fails
static int failingOnwards;
static int counting = 1;

// Read on the first allocation, which may come before this library's constructor runs.
static void readSettings(void) {
  static int read;
  if (read) return;
  read = 1;
  if (getenv("GPURAND_COUNT_ALLOCATIONS_FROM_MAIN") != NULL) counting = 0;
  const char* setting = getenv("GPURAND_FAIL_ALLOCATION");
  if (setting == NULL) return;
  char* end = NULL;
  failingAllocation = strtoul(setting, &end, 10);
  failingOnwards = *end == '-';
}

// Whether this allocation fails, counting it.
static int fails(void) {
  readSettings();
  if (!counting) return 0;
  const unsigned long number = __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
  if (failingAllocation == 0) return 0;
  return number == failingAllocation || (failingOnwards && number > failingAllocation);
}

static void* noMemory(void) {
  errno = ENOMEM;
  return NULL;
}

void* malloc(size_t size) { return fails() ? noMemory() : __libc_malloc(size); }

void* calloc(size_t count, size_t size) {
  return fails() ? noMemory() : __libc_calloc(count, size);
}

void* realloc(void* memory, size_t size) {
  if (size == 0 && memory != NULL) return __libc_realloc(memory, size);  // a release
  return fails() ? noMemory() : __libc_realloc(memory, size);
}

void* reallocarray(void* memory, size_t count, size_t size) {
  size_t bytes;
  if (__builtin_mul_overflow(count, size, &bytes)) return noMemory();
  return realloc(memory, bytes);
}

void* memalign(size_t alignment, size_t size) {
  return fails() ? noMemory() : __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** memory, size_t alignment, size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (fails()) return ENOMEM;
  void* got = __libc_memalign(alignment, size);
  if (got == NULL) return ENOMEM;
  *memory = got;
  return 0;
}

void* valloc(size_t size) { return fails() ? noMemory() : __libc_valloc(size); }

void* pvalloc(size_t size) { return fails() ? noMemory() : __libc_pvalloc(size); }

// The C library starts main through this; the program's main is wrapped to start the count.
typedef int (*MainFunction)(int, char**, char**);
static MainFunction programMain;

static int countedMain(int argc, char** argv, char** environment) {
  readSettings();
  counting = 1;
  return programMain(argc, argv, environment);
}

int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtldFini)(void), void* stackEnd) {
  typedef int (*StartMain)(MainFunction, int, char**, void (*)(void), void (*)(void),
                           void (*)(void), void*);
  const StartMain start = (StartMain)dlsym(RTLD_NEXT, "__libc_start_main");
  programMain = main;
  return start(countedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

__attribute__((destructor)) static void writeCount(void) {
  writeCountFile("GPURAND_COUNT_ALLOCATIONS", allocations);
}
