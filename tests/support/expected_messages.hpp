// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The program's messages as a user reads them, written out here rather than obtained from the
// code that prints them, for every test that compares with them.
namespace tests::expected {

inline const std::string kOutOfMemory = "gpurand: недостаточно памяти\n";
inline const std::string kHostAllocationFailed =
    "gpurand: ошибка при выделении памяти на хосте: out of memory\n";
inline const std::string kDeviceOutOfMemory =
    "gpurand: ошибка CUDA при выделении памяти на устройстве: out of memory\n";
inline const std::string kLaunchRefused =
    "gpurand: ошибка CUDA при запуске ядра: invalid configuration argument\n";

inline std::string writeFailure(const std::string& reason) {
  return "gpurand: ошибка записи в стандартный вывод: " + reason + "\n";
}

inline std::string cudaUnavailable(const std::string& reason) {
  return "gpurand: CUDA недоступна: " + reason + "; работает эмуляция устройства на процессоре\n";
}

inline const std::string kNoDriver =
    cudaUnavailable("не удалось загрузить драйвер NVIDIA (libcuda.so.1)");

// `shown`: the value as the message shows it, escapes and all.
inline std::string rejectedValue(const std::string& option, const std::string& shown) {
  return "gpurand: неверное значение опции " + option + ": «" + shown +
         "» (нужно целое число от -2147483648 до 2147483647)\n";
}

}  // namespace tests::expected
