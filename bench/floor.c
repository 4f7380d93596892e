/* SPDX-License-Identifier: MIT */
/* The floor of each of gpurand's outcomes: a C program that asks for the same locale and makes
   the same kind of libc calls for the same output, so that what gpurand costs beyond it is its
   own. bench/startup.sh runs it as
     floor numbers COUNT              COUNT "%f" values, one a line, the last without a newline
     floor version MAJOR MINOR PATCH  "vMAJOR.MINOR.PATCH" and a newline, flushed
     floor text FLUSHED OUT ERR       ERR on standard error, then OUT line by line on standard
                                      output, each of its first FLUSHED lines flushed
     floor report FLUSHED OUT ERR     the same for the device report (the CUDA floor,
                                      bench/floor_cuda.cu, asks its runtime for devices first) */
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void printNumbers(int count) {
  srand48(1);
  for (int i = 0; i < count; ++i) fprintf(stdout, i + 1 < count ? "%f\n" : "%f", drand48());
}

static void printText(int flushedLines, char* out, const char* err) {
  fputs(err, stderr);
  for (char* line = out; *line != '\0';) {
    char* end = strchr(line, '\n');
    if (end == NULL) {
      fputs(line, stdout);
      break;
    }
    *end = '\0';
    puts(line);
    if (flushedLines-- > 0) fflush(stdout);
    line = end + 1;
  }
}

int main(int argc, char** argv) {
  setlocale(LC_ALL, "ru_RU.UTF-8");
  if (argc == 3 && strcmp(argv[1], "numbers") == 0) {
    printNumbers(atoi(argv[2]));
  } else if (argc == 5 && strcmp(argv[1], "version") == 0) {
    printf("v%d.%d.%d\n", atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    fflush(stdout);
  } else if (argc == 5 && (strcmp(argv[1], "text") == 0 || strcmp(argv[1], "report") == 0)) {
    printText(atoi(argv[2]), argv[3], argv[4]);
  } else {
    fputs("usage: floor numbers COUNT | version MAJOR MINOR PATCH | text|report FLUSHED OUT ERR\n",
          stderr);
    return 2;
  }
  return 0;
}
