// SPDX-License-Identifier: MIT
#include "cli/messages.hpp"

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
  return "";
}

// A CUDA version as the runtime encodes it, 1000 × major + 10 × minor, as "major.minor".
struct VersionText {
  char text[24];
};
VersionText cudaVersion(int version) {
  VersionText shown;
  std::snprintf(shown.text, sizeof shown.text, "%d.%d", version / 1000, version % 1000 / 10);
  return shown;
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
  std::fprintf(err,
               "gpurand: неверное значение опции %s: «%s» (нужно целое число от -2147483648 "
               "до 2147483647)\n",
               rejected.option, escapeArgument(rejected.value).c_str());
}

void printGenerationFailure(std::FILE* err, const generation::Failure& failure) {
  std::fprintf(err, "gpurand: ошибка %s: %s\n", stepName(failure.step), failure.errorText);
}

void printReportFailure(std::FILE* err, const report::QueryFailure& failure) {
  std::fprintf(err, "gpurand: не удалось получить свойства устройства %d: %s\n",
               failure.deviceIndex, failure.errorText);
}

void printCudaUnavailable(std::FILE* err, const gpu::CudaUnavailable& unavailable) {
  using Reason = gpu::CudaUnavailable::Reason;
  std::fputs("gpurand: CUDA недоступна: ", err);
  switch (unavailable.reason) {
    case Reason::NoDevice:
      std::fputs("устройств CUDA нет", err);
      break;
    case Reason::NoDriver:
      std::fputs("не удалось загрузить драйвер NVIDIA (libcuda.so.1)", err);
      break;
    case Reason::DriverTooOld:
      std::fprintf(err, "драйвер NVIDIA поддерживает CUDA %s, этой сборке нужна CUDA %s",
                   cudaVersion(unavailable.driverVersion).text,
                   cudaVersion(unavailable.runtimeVersion).text);
      break;
    case Reason::KernelCannotRun:
      std::fputs(kernelCannotRun(unavailable).c_str(), err);
      break;
    case Reason::RuntimeError:
      std::fputs(unavailable.errorText, err);
      break;
  }
  std::fputs("; работает эмуляция устройства на процессоре\n", err);
}

void printOutOfMemory(std::FILE* err) { std::fputs("gpurand: недостаточно памяти\n", err); }

void printWriteFailure(std::FILE* err, const char* reason) {
  std::fprintf(err, "gpurand: ошибка записи в стандартный вывод: %s\n", reason);
}

}  // namespace cli
