/* SPDX-License-Identifier: MIT */
/* The floor for a whole run: a process that prints 1024 "%f" values from libc. */
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  srand48(1);
  for (int i = 0; i < 1024; ++i) printf(i + 1 < 1024 ? "%f\n" : "%f", drand48());
  return 0;
}
