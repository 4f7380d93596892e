/* SPDX-License-Identifier: MIT */
// Preloaded into a program under test (LD_PRELOAD), it gives the program a standard output and
// a standard error that write to descriptors 1 and 2 as the C library's own streams would, with
// the same buffering, but count their writes and make a chosen one fail:
//   GPURAND_FAIL_WRITE=K              the Kth write to standard output (counting from 1)
//                                     fails, writing nothing;
//   GPURAND_FAIL_WRITE_ERRNO=E        with errno E (a number; EIO unless set);
//   GPURAND_COUNT_WRITES=F            at a normal exit the number of writes to standard output
//                                     is written to F;
//   GPURAND_FAIL_ERROR_WRITE=K        the Kth write to standard error fails with EIO;
//   GPURAND_COUNT_ERROR_WRITES=F      at a normal exit the number of writes to standard error
//                                     is written to F.
// The C library's stream writes through an internal call that no preloaded write() replaces,
// hence streams of its own in place of stdout and stderr. A failed EPIPE comes without SIGPIPE,
// as for a program that ignores the signal.
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "count_file.h"

struct CountedStream {
  int fd;
  unsigned long writes;
  unsigned long failingWrite;  // 0: none fails
  int failingErrno;
  FILE* stream;
};

static struct CountedStream output = {STDOUT_FILENO, 0, 0, EIO, NULL};
static struct CountedStream error = {STDERR_FILENO, 0, 0, EIO, NULL};
static char outputBuffer[1 << 16];

// What was written; short of size, a failure, as the C library takes it from a stream of this
// kind (which must not return a negative count: an unbuffered one then writes on past the end).
static ssize_t writeCounted(void* cookie, const char* data, size_t size) {
  struct CountedStream* counted = cookie;
  if (++counted->writes == counted->failingWrite) {
    errno = counted->failingErrno;
    return 0;
  }
  size_t written = 0;
  while (written < size) {
    const ssize_t got = write(counted->fd, data + written, size - written);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    written += (size_t)got;
  }
  return (ssize_t)written;
}

// As the C library buffers its own stdout: as it was set before the program started (stdbuf's
// -oL and -o0 set it from a library of their own that is preloaded too; where that library
// starts after this one, it sets this stream instead), else line by line to a terminal, else by
// the descriptor's block size. An unbuffered stream of the C library's has a buffer of one byte.
static void bufferAsStdout(FILE* stream) {
  if (__fbufsize(stdout) == 1) {
    setvbuf(stream, NULL, _IONBF, 0);
    return;
  }
  if (__flbf(stdout) || isatty(STDOUT_FILENO)) {
    setvbuf(stream, outputBuffer, _IOLBF, sizeof outputBuffer);
    return;
  }
  struct stat status;
  size_t size = BUFSIZ;
  if (fstat(STDOUT_FILENO, &status) == 0 && status.st_blksize > 0) size = (size_t)status.st_blksize;
  if (size > sizeof outputBuffer) size = sizeof outputBuffer;
  setvbuf(stream, outputBuffer, _IOFBF, size);
}

static FILE* openCounted(struct CountedStream* counted, const char* failing) {
  const char* setting = getenv(failing);
  if (setting != NULL) counted->failingWrite = strtoul(setting, NULL, 10);
  counted->stream = fopencookie(counted, "w", (cookie_io_functions_t){.write = writeCounted});
  if (counted->stream == NULL) abort();
  return counted->stream;
}

__attribute__((constructor)) static void replaceStandardStreams(void) {
  const char* errorNumber = getenv("GPURAND_FAIL_WRITE_ERRNO");
  if (errorNumber != NULL) output.failingErrno = atoi(errorNumber);
  bufferAsStdout(openCounted(&output, "GPURAND_FAIL_WRITE"));
  stdout = output.stream;
  // The C library's stderr is unbuffered.
  setvbuf(openCounted(&error, "GPURAND_FAIL_ERROR_WRITE"), NULL, _IONBF, 0);
  stderr = error.stream;
}

// Runs at exit before the C library's own last flush: what the program left in its buffer is
// written, and counted, here.
__attribute__((destructor)) static void writeCounts(void) {
  fflush(output.stream);
  writeCountFile("GPURAND_COUNT_WRITES", output.writes);
  writeCountFile("GPURAND_COUNT_ERROR_WRITES", error.writes);
}
