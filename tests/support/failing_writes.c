/* SPDX-License-Identifier: MIT */
// Preloaded into a program under test (LD_PRELOAD), it gives the program a standard output
// that writes to descriptor 1 as the C library's own stream would, with the same buffer, but
// counts its writes and makes a chosen one fail:
//   GPURAND_FAIL_WRITE=K        the Kth write (counting from 1) fails, writing nothing;
//   GPURAND_FAIL_WRITE_ERRNO=E  with errno E (a number; EIO unless set);
//   GPURAND_COUNT_WRITES=F      at a normal exit the number of writes is written to F.
// The C library's stream writes through an internal call that no preloaded write() replaces,
// hence a stream of its own in place of stdout. A failed EPIPE comes without SIGPIPE, as for a
// program that ignores the signal.
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "count_file.h"

static unsigned long writes;
static unsigned long failingWrite;  // 0: none fails
static int failingErrno = EIO;
static FILE* counted;
static char buffer[1 << 16];

static ssize_t writeCounted(void* cookie, const char* data, size_t size) {
  (void)cookie;
  if (++writes == failingWrite) {
    errno = failingErrno;
    return -1;
  }
  size_t written = 0;
  while (written < size) {
    const ssize_t got = write(STDOUT_FILENO, data + written, size - written);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return written > 0 ? (ssize_t)written : -1;
    written += (size_t)got;
  }
  return (ssize_t)written;
}

// As the C library buffers its own stdout: line by line to a terminal, else by the
// descriptor's block size.
static void bufferAsStdout(FILE* stream) {
  if (isatty(STDOUT_FILENO)) {
    setvbuf(stream, buffer, _IOLBF, sizeof buffer);
    return;
  }
  struct stat status;
  size_t size = BUFSIZ;
  if (fstat(STDOUT_FILENO, &status) == 0 && status.st_blksize > 0) size = (size_t)status.st_blksize;
  if (size > sizeof buffer) size = sizeof buffer;
  setvbuf(stream, buffer, _IOFBF, size);
}

__attribute__((constructor)) static void replaceStdout(void) {
  const char* failing = getenv("GPURAND_FAIL_WRITE");
  if (failing != NULL) failingWrite = strtoul(failing, NULL, 10);
  const char* error = getenv("GPURAND_FAIL_WRITE_ERRNO");
  if (error != NULL) failingErrno = atoi(error);
  counted = fopencookie(NULL, "w", (cookie_io_functions_t){.write = writeCounted});
  if (counted == NULL) abort();
  bufferAsStdout(counted);
  stdout = counted;
}

// Runs at exit before the C library's own last flush: what the program left in its buffer is
// written, and counted, here.
__attribute__((destructor)) static void writeCount(void) {
  fflush(counted);
  writeCountFile("GPURAND_COUNT_WRITES", writes);
}
