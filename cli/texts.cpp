// SPDX-License-Identifier: MIT
#include "cli/texts.hpp"

#include <cstdio>

#include "cli/version.hpp"

// Every text goes through libc's stdout alone: a C++ stream would add its set-up to every
// run. Some lines are flushed as soon as they are written, so that a reader of a pipe
// receives them at the same moments as it always has.
namespace cli {
namespace {

constexpr const char* kOptionList[] = {
    "-b число         -- количество SM-блоков",
    "-t число         -- количество потоков",
    "-h               -- справка по работе с приложением",
    "-v               -- версия приложения",
    "-i               -- конфигурация устройства\n",
    "Также доступны длинные опции:\n",
    "--blocks число   -- количество SM-блоков",
    "--threads число  -- количество потоков",
    "--help           -- справка по работе с приложением",
    "--version        -- версия приложения",
    "--info           -- конфигурация устройства\n",
};

constexpr const char* kManualProse[] = {
    "Мануал по работе с приложением:",
    "Приложение разработано для ускорения генерации квази-рандомизированных чисел.",
    "Для генерации чисел, приложение использует унифицированные шейдерные блоки.",
    "За генерацию отвечает библиотека cuRAND. Для получения числа необходимо зада-",
    "ть, как минимум, два аргумента: количество SM-блоков для данной операции, а",
    "также количество потоков. Стоит обратить внимание на то, что каждый GPU имеет",
    "аппаратное ограничение каждого из двух вышеперечисленных аргументов, в связи",
    "с чем, необходимо ознакомиться с технической документацией предоставленного",
    "оборудования, перед началом работы с данным программным обеспечением.",
};

// Once a write has failed, nothing more is written: a line after the lost one would reach the
// reader as though it came next, wherever stdout is line-buffered or unbuffered, a terminal
// first of all. The failure stays marked on stdout, which the entry checks before it exits,
// dropping what is left in the buffer.
void printLine(const char* line) {
  if (!std::ferror(stdout)) std::puts(line);
}

void printFlushedLine(const char* line) {
  printLine(line);
  if (!std::ferror(stdout)) std::fflush(stdout);
}

void printOptionList() {
  for (const char* line : kOptionList) printLine(line);
}

}  // namespace

void printUsage() {
  printLine("Для работы приложения необходимо задать аргументы:\n");
  printOptionList();
}

void printManual() {
  for (const char* line : kManualProse) printFlushedLine(line);
  printFlushedLine("");
  printLine("Список аргументов командной строки:\n");
  printOptionList();
}

void printVersionLine() {
  std::printf("v%d.%d.%d\n", kVersionMajor, kVersionMinor, kVersionPatch);
  std::fflush(stdout);
}

void printMissingArguments() { printFlushedLine("Не указаны необходимые аргументы. Подробнее -h"); }

}  // namespace cli
