// SPDX-License-Identifier: MIT
#include "cli/messages.hpp"

#include <algorithm>
#include <cstdarg>
#include <string>

#include "cli/escape.hpp"

namespace cli {
namespace {

// The failing step, as it follows "ошибка": the device's steps are CUDA errors.
const char* stepName(generation::Step step) {
  switch (step) {
    case generation::Step::HostAllocation:
      return "при выделении памяти на хосте";
    case generation::Step::DeviceAllocation:
      return "CUDA при выделении памяти на устройстве";
    case generation::Step::Launch:
      return "CUDA при запуске ядра";
    case generation::Step::CopyBack:
      return "CUDA при копировании результатов с устройства";
  }
  // Reached only by a value that no case names; the empty string keeps the %s of
  // printGenerationFailure valid, as a null pointer would not.
  return "";
}

// A CUDA version as the runtime encodes it, 1000 × major + 10 × minor, as "major.minor".
struct VersionText {
  // Ample for two ints and the point: INT_MIN, the longest, gives "-2147483.-64", 12 characters
  // and the terminator.
  char text[24];
};
// Returned by value, so two calls within one fprintf each keep a text of their own instead of
// sharing a static buffer.
VersionText cudaVersion(int version) {
  VersionText shown;
  // 11080 gives 11080 / 1000 = 11 and 11080 % 1000 / 10 = 8, so "11.8"; the last digit is dropped.
  std::snprintf(shown.text, sizeof shown.text, "%d.%d", version / 1000, version % 1000 / 10);
  return shown;
}

// Each message is formatted whole, then written at once: standard error is unbuffered, so a
// message printed in pieces would go out in as many writes, which a failed one cuts short and
// another program's output on the same terminal can come between. The C library retries a
// short write itself.
void writeMessage(std::FILE* err, const char* message, std::size_t length) {
  std::fwrite(message, 1, length, err);
}

// On the stack, for a message may answer a failed allocation; what it is given are the
// runtime's and the C library's short sentences.
[[gnu::format(printf, 2, 3)]] void printMessage(std::FILE* err, const char* format, ...) {
  char message[1024];
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  if (length > 0) {
    writeMessage(err, message, std::min(static_cast<std::size_t>(length), sizeof message - 1));
  }
}

// Why CUDA does not serve, in its message: built to its length, for a reason may name the
// device as the driver gives it. Only -i says it, where a failed allocation ends as any other.
void printUnavailable(std::FILE* err, const std::string& reason) {
  const std::string message =
      "gpurand: CUDA недоступна: " + reason + "; работает эмуляция устройства на процессоре\n";
  writeMessage(err, message.data(), message.size());
}

// The architectures of a list as nvcc names them, each after `prefix` ("sm_75, sm_80").
std::string architectures(const char* prefix, const char* const* names) {
  std::string shown;
  for (const char* const* name = names; *name != nullptr; ++name) {
    shown += (shown.empty() ? "" : ", ") + std::string(prefix) + *name;
  }
  return shown;
}

// What the build carries of the kernel and which driver would run it on the GPU.
std::string kernelCannotRun(const gpu::CudaUnavailable& unavailable) {
  std::string carried = architectures("sm_", unavailable.deviceCode.machineCode);
  const std::string ptx = architectures("compute_", unavailable.deviceCode.ptx);
  if (!carried.empty()) carried = "машинный код " + carried;
  if (!ptx.empty()) carried += (carried.empty() ? "PTX " : ", PTX ") + ptx;
  std::string text = "GPU " + unavailable.gpu.name + " с вычислительной возможностью " +
                     std::to_string(unavailable.gpu.major) + "." +
                     std::to_string(unavailable.gpu.minor) +
                     " не может выполнить ядро этой сборки (" + carried + " из CUDA " +
                     cudaVersion(unavailable.deviceCode.cudaVersion).text + ")";
  if (unavailable.servingCudaVersion != 0) {
    return text + ": нужен драйвер NVIDIA для CUDA " +
           cudaVersion(unavailable.servingCudaVersion).text + " или новее";
  }
  return text + " ни с каким драйвером: соберите gpurand с -DCMAKE_CUDA_ARCHITECTURES=native";
}

}  // namespace

void printRejectedValue(std::FILE* err, const RejectValue& rejected) {
  // The shown value can be as long as the longest argument, four times over.
  const std::string message = std::string("gpurand: неверное значение опции ") + rejected.option +
                              ": «" + escapeArgument(rejected.value) +
                              "» (нужно целое число от -2147483648 до 2147483647)\n";
  writeMessage(err, message.data(), message.size());
}

void printGenerationFailure(std::FILE* err, const generation::Failure& failure) {
  printMessage(err, "gpurand: ошибка %s: %s\n", stepName(failure.step), failure.errorText);
}

void printReportFailure(std::FILE* err, const report::QueryFailure& failure) {
  printMessage(err, "gpurand: не удалось получить свойства устройства %d: %s\n",
               failure.deviceIndex, failure.errorText);
}

void printCudaUnavailable(std::FILE* err, const gpu::CudaUnavailable& unavailable) {
  using Reason = gpu::CudaUnavailable::Reason;
  switch (unavailable.reason) {
    case Reason::NoDevice:
      return printUnavailable(err, "устройств CUDA нет");
    case Reason::NoDriver:
      return printUnavailable(err, "не удалось загрузить драйвер NVIDIA (libcuda.so.1)");
    case Reason::DriverTooOld:
      return printUnavailable(err, std::string("драйвер NVIDIA поддерживает CUDA ") +
                                       cudaVersion(unavailable.driverVersion).text +
                                       ", этой сборке нужна CUDA " +
                                       cudaVersion(unavailable.runtimeVersion).text);
    case Reason::KernelCannotRun:
      return printUnavailable(err, kernelCannotRun(unavailable));
    case Reason::RuntimeError:
      return printUnavailable(err, unavailable.errorText);
  }
}

void printOutOfMemory(std::FILE* err) {
  constexpr char kMessage[] = "gpurand: недостаточно памяти\n";
  writeMessage(err, kMessage, sizeof kMessage - 1);
}

void printWriteFailure(std::FILE* err, const char* reason) {
  printMessage(err, "gpurand: ошибка записи в стандартный вывод: %s\n", reason);
}

}  // namespace cli
