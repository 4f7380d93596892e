// SPDX-License-Identifier: MIT
#include "tests/support/outcomes.hpp"

#include <algorithm>
#include <thread>

#include "tests/build_facts.hpp"

namespace tests {

const std::string kVersionLine = "v" + std::string(build::kVersion) + "\n";
const std::string kMissingArguments = "Не указаны необходимые аргументы. Подробнее -h\n";
const std::string kLaunchRefused =
    "gpurand: ошибка CUDA при запуске ядра: invalid configuration argument\n";

std::string rejectedValue(const std::string& option, const std::string& shown) {
  return "gpurand: неверное значение опции " + option + ": «" + shown +
         "» (нужно целое число от -2147483648 до 2147483647)\n";
}

std::string emulatedReport() {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  return "Количество устройств CUDA: 1\n\n"
         "Название GPU: gpurand CPU emulation\n"
         "Количество ядер CUDA: " +
         std::to_string(192 * threads) +
         "\n"
         "Максимальное количество потоков за вызов: 1024\n";
}

std::string cudaUnavailable(const std::string& reason) {
  return "gpurand: CUDA недоступна: " + reason + "; работает эмуляция устройства на процессоре\n";
}

std::vector<ExpectedOutcome> expectedOutcomes(const DeviceTexts& device) {
  std::vector<ExpectedOutcome> outcomes = {
      {{"-v"}, kVersionLine, "", 0},
      {{"--version", "-b", "x"}, kVersionLine, "", 0},
      {{"word"}, kMissingArguments, "", 0},
      {{"-b", "2"}, kMissingArguments, "", 0},
      {{"-b", "0", "-t", "0"}, kMissingArguments, "", 0},
      {{"-b", "0", "-t", "4"}, kMissingArguments, "", 0},
      {{"-b", "abc", "-t", "4"}, "", rejectedValue("-b", "abc"), 2},
      {{"-t", "-h"}, "", rejectedValue("-t", "-h"), 2},
      {{"-b", "\x1b[31mRED\x1b[0m\nforged line", "-t", "1"},
       "",
       rejectedValue("-b", "\\e[31mRED\\e[0m\\nforged line"),
       2},
      // A right-to-left override would reverse the rest of the line on a bidi terminal.
      {{"-b", "\u202e12345", "-t", "2"}, "", rejectedValue("-b", "\\u202E12345"), 2},
      {{"--blocks", "99999999999"}, "", rejectedValue("--blocks", "99999999999"), 2},
      // Every GPU since compute capability 2.0 takes at most 1024 threads a block.
      {{"-b", "1", "-t", "1025"}, "", kLaunchRefused, 1},
  };
  if (device.report) {
    outcomes.push_back({{"-b", "2", "-t", "4", "-i"}, *device.report, device.reportErr, 0});
    outcomes.push_back({{"-i", "-h"}, *device.report, device.reportErr, 0});
  }
  if (device.hugeBlockErr) {
    outcomes.push_back({{"-b", "1", "-t", "2147483647"}, "", *device.hugeBlockErr, 1});
  }
  return outcomes;
}

}  // namespace tests
