// SPDX-License-Identifier: MIT
// The preloads' one way of handing a count back to the test that started the program.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

// Writes count, and a line feed, to the file that the environment variable names, if it names
// one; a short write leaves no file, so the test never reads half a number.
static inline void writeCountFile(const char* variable, unsigned long count) {
  const char* path = getenv(variable);
  if (path == NULL) return;
  char text[32];
  const int length = snprintf(text, sizeof text, "%lu\n", count);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, text, (size_t)length) != length) unlink(path);
  close(fd);
}
