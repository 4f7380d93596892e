// SPDX-License-Identifier: MIT
// Every message of the program, byte for byte.
#include "cli/messages.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/expected_messages.hpp"
#include "tests/support/memory_stream.hpp"

namespace {

namespace expected = tests::expected;
using Reason = gpu::CudaUnavailable::Reason;
using generation::Step;

// A GPU that cannot run the kernel, with device code as the build carries it.
gpu::CudaUnavailable kernelCannotRun(const char* const* machineCode, const char* const* ptx,
                                     int servingCudaVersion) {
  gpu::CudaUnavailable why{Reason::KernelCannotRun, "", 0, 0};
  why.gpu = {"NVIDIA GeForce GTX 1080", 6, 1, 20, 1024};
  why.deviceCode = {machineCode, ptx, 13050};
  why.servingCudaVersion = servingCudaVersion;
  return why;
}

constexpr const char* kOldest[] = {"75", nullptr};
constexpr const char* kAllMajor[] = {"75", "80", "90", "100", "110", "120", nullptr};
constexpr const char* kNewest[] = {"120", nullptr};

struct Message {
  const char* what;
  std::function<void(std::FILE*)> print;
  std::string text;
};

TEST(Messages, AreExact) {
  const Message messages[] = {
      {"host allocation",
       [](std::FILE* err) {
         cli::printGenerationFailure(err, {Step::HostAllocation, "out of memory"});
       },
       expected::kHostAllocationFailed},
      {"device allocation",
       [](std::FILE* err) {
         cli::printGenerationFailure(err, {Step::DeviceAllocation, "out of memory"});
       },
       expected::kDeviceOutOfMemory},
      {"launch",
       [](std::FILE* err) {
         cli::printGenerationFailure(err, {Step::Launch, "invalid configuration argument"});
       },
       expected::kLaunchRefused},
      {"copy back",
       [](std::FILE* err) {
         cli::printGenerationFailure(err, {Step::CopyBack, "unspecified launch failure"});
       },
       "gpurand: ошибка CUDA при копировании результатов с устройства: unspecified launch "
       "failure\n"},
      {"no device",
       [](std::FILE* err) {
         cli::printCudaUnavailable(err, {Reason::NoDevice, "", 0, 0});
       },
       expected::cudaUnavailable("устройств CUDA нет")},
      {"no driver",
       [](std::FILE* err) {
         cli::printCudaUnavailable(err, {Reason::NoDriver,
                                         "CUDA driver version is insufficient "
                                         "for CUDA runtime version",
                                         0, 0});
       },
       expected::kNoDriver},
      // Versions as the runtime encodes them: 1000 × major + 10 × minor.
      {"driver too old",
       [](std::FILE* err) {
         cli::printCudaUnavailable(err, {Reason::DriverTooOld, "", 11080, 12040});
       },
       expected::cudaUnavailable(
           "драйвер NVIDIA поддерживает CUDA 11.8, этой сборке нужна CUDA 12.4")},
      {"driver too old, the newest runtime",
       [](std::FILE* err) {
         cli::printCudaUnavailable(err, {Reason::DriverTooOld, "", 12000, 13050});
       },
       expected::cudaUnavailable(
           "драйвер NVIDIA поддерживает CUDA 12.0, этой сборке нужна CUDA 13.5")},
      {"a GPU that no driver runs the build's kernel on",
       [](std::FILE* err) { cli::printCudaUnavailable(err, kernelCannotRun(kOldest, kOldest, 0)); },
       expected::cudaUnavailable(
           "GPU NVIDIA GeForce GTX 1080 с вычислительной возможностью 6.1 не может выполнить ядро "
           "этой сборки (машинный код sm_75, PTX compute_75 из CUDA 13.5) ни с каким драйвером: "
           "соберите gpurand с -DCMAKE_CUDA_ARCHITECTURES=native")},
      {"a GPU whose driver is too old for the build's PTX",
       [](std::FILE* err) {
         cli::printCudaUnavailable(err, kernelCannotRun(kAllMajor, kNewest, 13050));
       },
       expected::cudaUnavailable(
           "GPU NVIDIA GeForce GTX 1080 с вычислительной возможностью 6.1 не может выполнить ядро "
           "этой сборки (машинный код sm_75, sm_80, sm_90, sm_100, sm_110, sm_120, PTX compute_120 "
           "из CUDA 13.5): нужен драйвер NVIDIA для CUDA 13.5 или новее")},
      {"a build with PTX alone",
       [](std::FILE* err) {
         cli::printCudaUnavailable(err, kernelCannotRun(gpu::kNoArchitectures, kOldest, 13050));
       },
       expected::cudaUnavailable(
           "GPU NVIDIA GeForce GTX 1080 с вычислительной возможностью 6.1 не может выполнить ядро "
           "этой сборки (PTX compute_75 из CUDA 13.5): нужен драйвер NVIDIA для CUDA 13.5 или "
           "новее")},
      {"runtime error",
       [](std::FILE* err) {
         cli::printCudaUnavailable(err, {Reason::RuntimeError, "initialization error", 0, 0});
       },
       expected::cudaUnavailable("initialization error")},
      {"device properties",
       [](std::FILE* err) {
         cli::printReportFailure(err, {1, "invalid device ordinal"});
       },
       "gpurand: не удалось получить свойства устройства 1: invalid device ordinal\n"},
      {"out of memory", [](std::FILE* err) { cli::printOutOfMemory(err); }, expected::kOutOfMemory},
      {"write failure", [](std::FILE* err) { cli::printWriteFailure(err, "Broken pipe"); },
       expected::writeFailure("Broken pipe")},
      {"rejected value",
       [](std::FILE* err) {
         cli::printRejectedValue(err, {"--threads", "\u00a07\x1b"});
       },
       expected::rejectedValue("--threads", "\\u00A07\\e")},
  };
  for (const Message& message : messages) {
    tests::MemoryStream err;
    message.print(err.file());
    EXPECT_EQ(err.text(), message.text) << message.what;
  }
}

}  // namespace
