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

// Holds the printer as a function of the stream, so that printers with different arguments can
// share one loop; `what` names the row when it fails.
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
         // The empty text and the zero versions stand for nothing to report: the expected reason
         // is made of fixed words.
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
         // 11080 is 11 × 1000 + 8 × 10 and is shown as 11.8; 12040 gives 12.4 in the same way. The
         // driver's version comes first and the one this build needs second.
         cli::printCudaUnavailable(err, {Reason::DriverTooOld, "", 11080, 12040});
       },
       expected::cudaUnavailable(
           "драйвер NVIDIA поддерживает CUDA 11.8, этой сборке нужна CUDA 12.4")},
      {"driver too old, the newest runtime",
       [](std::FILE* err) {
         // A minor version of zero is still printed: 12000 becomes 12.0, not 12.
         cli::printCudaUnavailable(err, {Reason::DriverTooOld, "", 12000, 13050});
       },
       expected::cudaUnavailable(
           "драйвер NVIDIA поддерживает CUDA 12.0, этой сборке нужна CUDA 13.5")},
      {"runtime error",
       [](std::FILE* err) {
         // For this reason the runtime's own words are the whole explanation, so they must come
         // through unchanged.
         cli::printCudaUnavailable(err, {Reason::RuntimeError, "initialization error", 0, 0});
       },
       expected::cudaUnavailable("initialization error")},
      {"device properties",
       [](std::FILE* err) {
         // The device is named by the index as given, with nothing added to it.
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
    // A new stream for each message keeps the texts from running together, so a row is compared
    // with its own output alone.
    tests::MemoryStream err;
    message.print(err.file());
    EXPECT_EQ(err.text(), message.text) << message.what;
  }
}

}  // namespace
