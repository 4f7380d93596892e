// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>

// The program's messages as a user reads them, written out here rather than obtained from the
// code that prints them, for every test that compares with them.
namespace tests::expected {

inline const std::string kMissingArguments = "Не указаны необходимые аргументы. Подробнее -h\n";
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
inline const std::string kNoDevice = cudaUnavailable("устройств CUDA нет");

// What a build carries of the kernel as the messages name it, from the architectures of its
// machine code and its PTX as nvcc names them, space-separated ("75 80"), and its CUDA version
// ("13.0").
inline std::string carriedDeviceCode(const std::string& machineCode, const std::string& ptx,
                                     const std::string& cudaVersion) {
  const auto named = [](const std::string& prefix, const std::string& architectures) {
    std::string shown;
    std::istringstream words(architectures);
    for (std::string architecture; words >> architecture;) {
      shown += (shown.empty() ? "" : ", ") + prefix + architecture;
    }
    return shown;
  };
  std::string carried = named("sm_", machineCode);
  if (!carried.empty()) carried = "машинный код " + carried;
  const std::string compute = named("compute_", ptx);
  if (!compute.empty()) carried += (carried.empty() ? "PTX " : ", PTX ") + compute;
  return carried + " из CUDA " + cudaVersion;
}

// Where the GPU ("NAME", "M.m") cannot run the build's kernel (`carried`, as above): the driver
// that would (its CUDA version), or "" where none would.
inline std::string kernelCannotRun(const std::string& gpu, const std::string& capability,
                                   const std::string& carried, const std::string& servingCuda) {
  const std::string cannot = "GPU " + gpu + " с вычислительной возможностью " + capability +
                             " не может выполнить ядро этой сборки (" + carried + ")";
  return cudaUnavailable(servingCuda.empty() ? cannot +
                                                   " ни с каким драйвером: соберите gpurand с "
                                                   "-DCMAKE_CUDA_ARCHITECTURES=native"
                                             : cannot + ": нужен драйвер NVIDIA для CUDA " +
                                                   servingCuda + " или новее");
}

// `shown`: the value as the message shows it, escapes and all.
inline std::string rejectedValue(const std::string& option, const std::string& shown) {
  return "gpurand: неверное значение опции " + option + ": «" + shown +
         "» (нужно целое число от -2147483648 до 2147483647)\n";
}

// The device report: the count of devices, then each device's lines, the message of an
// unknown device before those of a device whose cores are not known.
inline std::string deviceCount(int devices) {
  return "Количество устройств CUDA: " + std::to_string(devices) + "\n\n";
}
inline const std::string kUnknownDevice = "Неизвестное устройство\n";
inline std::string deviceLines(const std::string& name, int cores, int maxThreadsPerBlock = 1024) {
  return "Название GPU: " + name + "\nКоличество ядер CUDA: " + std::to_string(cores) +
         "\nМаксимальное количество потоков за вызов: " + std::to_string(maxThreadsPerBlock) + "\n";
}

// The report of the emulated device, which has as many multiprocessors as the CPU has threads.
inline std::string emulatedReport() {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  return deviceCount(1) + deviceLines("gpurand CPU emulation", static_cast<int>(192 * threads));
}

}  // namespace tests::expected
