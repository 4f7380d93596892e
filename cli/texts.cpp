// SPDX-License-Identifier: MIT
#include "cli/texts.hpp"

#include <cstdio>
#include <iostream>

#include "cli/version.hpp"

// libc's puts and std::cout share standard output: the stream stays synchronised with
// stdio, so the lines keep their order in a pipe or a file as well.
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

void printOptionList() {
  for (const char* line : kOptionList) std::puts(line);
}

}  // namespace

void printUsage() {
  std::puts("Для работы приложения необходимо задать аргументы:\n");
  printOptionList();
}

void printManual() {
  for (const char* line : kManualProse) std::cout << line << std::endl;
  std::cout << std::endl;
  std::puts("Список аргументов командной строки:\n");
  printOptionList();
}

void printVersionLine() {
  std::cout << "v" << kVersionMajor << "." << kVersionMinor << "." << kVersionPatch << std::endl;
}

void printMissingArguments() {
  std::cout << "Не указаны необходимые аргументы. Подробнее -h" << std::endl;
}

}  // namespace cli
