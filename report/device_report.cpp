// SPDX-License-Identifier: MIT
#include "report/device_report.hpp"

#include <cstdarg>
#include <cstdint>
#include <optional>

#include "report/cores_per_multiprocessor.hpp"

namespace report {
namespace {

// Once a write to out has failed, nothing more is printed: a line after the lost one would
// reach the reader as though it came next, wherever out is line-buffered or unbuffered.
[[gnu::format(printf, 2, 3)]] void printLine(std::FILE* out, const char* format, ...) {
  if (std::ferror(out)) return;
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(out, format, arguments);
  va_end(arguments);
}

void printDevice(std::FILE* out, const gpu::DeviceProperties& device) {
  std::int64_t coreCount = 0;
  if (const std::optional<int> cores = coresPerMultiprocessor(device.major, device.minor)) {
    coreCount = std::int64_t{device.multiProcessorCount} * *cores;
  } else {
    printLine(out, "Неизвестное устройство\n");
  }
  printLine(out, "Название GPU: %s\n", device.name.c_str());
  printLine(out, "Количество ядер CUDA: %lld\n", static_cast<long long>(coreCount));
  printLine(out, "Максимальное количество потоков за вызов: %d\n", device.maxThreadsPerBlock);
}

}  // namespace

std::vector<QueryFailure> printDeviceReport(gpu::Platform& platform, int deviceCount,
                                            std::FILE* out) {
  std::vector<QueryFailure> failures;
  // Every record is read before anything is printed: where memory runs out on the way, no
  // part of a report goes out.
  std::vector<gpu::DeviceProperties> devices;
  for (int index = 0; index < deviceCount; ++index) {
    gpu::DeviceProperties properties;
    if (const gpu::Status status = platform.deviceProperties(index, properties); !status.ok) {
      failures.push_back({index, status.errorText});
      continue;
    }
    devices.push_back(std::move(properties));
  }

  printLine(out, "Количество устройств CUDA: %d\n\n", deviceCount);
  for (const gpu::DeviceProperties& device : devices) printDevice(out, device);
  return failures;
}

}  // namespace report
