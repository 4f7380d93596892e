// SPDX-License-Identifier: MIT
#include "cli/messages.hpp"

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

}  // namespace

void printRejectedValue(std::FILE* err, const RejectValue& rejected) {
  std::fprintf(err,
               "gpurand: неверное значение опции %s: «%s» (нужно целое число от -2147483648 "
               "до 2147483647)\n",
               rejected.option, escapeArgument(rejected.value).c_str());
}

void printGenerationFailure(std::FILE* err, const generation::Failure& failure) {
  std::fprintf(err, "gpurand: ошибка %s: %s\n", stepName(failure.step), failure.errorText.c_str());
}

void printReportFailure(std::FILE* err, const report::QueryFailure& failure) {
  if (failure.query == report::QueryFailure::Query::DeviceCount) {
    std::fprintf(err, "gpurand: не удалось получить количество устройств CUDA: %s\n",
                 failure.errorText.c_str());
  } else {
    std::fprintf(err, "gpurand: не удалось получить свойства устройства %d: %s\n",
                 failure.deviceIndex, failure.errorText.c_str());
  }
}

void printCudaUnavailable(std::FILE* err, const gpu::CudaUnavailable& unavailable) {
  const char* reason =
      unavailable.errorText.empty() ? "устройств CUDA нет" : unavailable.errorText.c_str();
  std::fprintf(err, "gpurand: CUDA недоступна: %s; работает эмуляция устройства на процессоре\n",
               reason);
}

void printOutOfMemory(std::FILE* err) { std::fputs("gpurand: недостаточно памяти\n", err); }

void printWriteFailure(std::FILE* err, const char* reason) {
  std::fprintf(err, "gpurand: ошибка записи в стандартный вывод: %s\n", reason);
}

}  // namespace cli
