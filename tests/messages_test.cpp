// SPDX-License-Identifier: MIT
// Every message of the program, byte for byte, in one write of its own.
#include "cli/messages.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/expected_messages.hpp"

namespace {

namespace expected = tests::expected;
using Reason = gpu::CudaUnavailable::Reason;
using generation::Step;

// An unbuffered stream, as standard error is, that keeps each of its writes apart.
class RecordedWrites {
 public:
  // The object gives its own address as the cookie, and the C library passes it back to record
  // with each write. Of the four hooks only the write hook is set, as the stream is opened for
  // writing alone.
  RecordedWrites()
      : file_(fopencookie(this, "w", {nullptr, &RecordedWrites::record, nullptr, nullptr})) {
    // With a buffer, a message printed in several pieces would still arrive as one write, and the
    // test could not tell. setvbuf has to come before any output on the stream.
    std::setvbuf(file_, nullptr, _IONBF, 0);
  }
  // A copy would close the same stream a second time, and the cookie would still point to the
  // first object.
  RecordedWrites(const RecordedWrites&) = delete;
  RecordedWrites& operator=(const RecordedWrites&) = delete;
  // writes_ is still alive here, since members are destroyed after the destructor's body.
  ~RecordedWrites() { std::fclose(file_); }

  // The stream stays owned by this object: callers print to it but must not close it.
  std::FILE* file() const { return file_; }
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  // Static, because the C library calls it through a plain function pointer. The data carries no
  // terminating NUL, so the string is built from the size. Returning less than the size would
  // count as a failed write.
  static ssize_t record(void* cookie, const char* data, std::size_t size) {
    static_cast<RecordedWrites*>(cookie)->writes_.emplace_back(data, size);
    return static_cast<ssize_t>(size);
  }

  // Declared before file_, so that the list exists by the time the stream that fills it is opened.
  std::vector<std::string> writes_;
  std::FILE* file_;
};

// Longer than the C library formats at once.
const std::string kLongValue(3000, '\x01');
// Each byte 0x01 is shown as the four characters \x01, so the 3000 bytes become 12000 characters.
std::string longValueShown() {
  std::string shown;
  for (std::size_t i = 0; i < kLongValue.size(); ++i) shown += "\\x01";
  return shown;
}

// A GPU that cannot run the kernel, with device code as the build carries it.
gpu::CudaUnavailable kernelCannotRun(const char* const* machineCode, const char* const* ptx,
                                     int servingCudaVersion) {
  gpu::CudaUnavailable why{Reason::KernelCannotRun, "", 0, 0};
  why.gpu = {"NVIDIA GeForce GTX 1080", 6, 1, 20, 1024};
  // Both lists end with nullptr. 13050 reads as CUDA 13.5: 13050 / 1000 is 13, and the remaining
  // 50 / 10 is 5.
  why.deviceCode = {machineCode, ptx, 13050};
  // Chooses the end of the message: with 0 the text says that no driver helps and advises a
  // rebuild, with 13050 it asks for a driver for CUDA 13.5 or newer.
  why.servingCudaVersion = servingCudaVersion;
  return why;
}

// The same entry is shown as sm_75 in the list of machine code and as compute_75 in the list of
// PTX.
constexpr const char* kOldest[] = {"75", nullptr};
constexpr const char* kAllMajor[] = {"75", "80", "90", "100", "110", "120", nullptr};
constexpr const char* kNewest[] = {"120", nullptr};

// One row of the table: a label for failures, the call that prints, and the whole text expected,
// final newline included.
struct Message {
  const char* what;
  std::function<void(std::FILE*)> print;
  std::string text;
};

TEST(Messages, AreExactAndEachOneWrite) {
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
         // 11080 is the driver's version and 12040 the build's: 11080 gives 11.8 and 12040 gives
         // 12.4.
         cli::printCudaUnavailable(err, {Reason::DriverTooOld, "", 11080, 12040});
       },
       expected::cudaUnavailable(
           "драйвер NVIDIA поддерживает CUDA 11.8, этой сборке нужна CUDA 12.4")},
      {"driver too old, the newest runtime",
       [](std::FILE* err) {
         // A minor version of zero is still shown: 12000 gives 12.0, not 12.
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
         // With no machine code to list, the expected text leaves out that part and its comma, and
         // begins the parenthesis with the PTX.
         cli::printCudaUnavailable(err, kernelCannotRun(gpu::kNoArchitectures, kOldest, 13050));
       },
       expected::cudaUnavailable(
           "GPU NVIDIA GeForce GTX 1080 с вычислительной возможностью 6.1 не может выполнить ядро "
           "этой сборки (PTX compute_75 из CUDA 13.5): нужен драйвер NVIDIA для CUDA 13.5 или "
           "новее")},
      {"a GPU with the longest name that the driver gives",
       [](std::FILE* err) {
         gpu::CudaUnavailable why = kernelCannotRun(kOldest, kOldest, 0);
         // The name appears whole in the expected text, so a message cut to a fixed length would
         // fail here.
         why.gpu.name = std::string(255, 'G');
         cli::printCudaUnavailable(err, why);
       },
       expected::cudaUnavailable(
           "GPU " + std::string(255, 'G') +
           " с вычислительной возможностью 6.1 не может выполнить ядро этой сборки (машинный код "
           "sm_75, PTX compute_75 из CUDA 13.5) ни с каким драйвером: соберите gpurand с "
           "-DCMAKE_CUDA_ARCHITECTURES=native")},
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
      {"long rejected value",
       [](std::FILE* err) {
         // The 12000 characters shown must still leave in a single write, together with the words
         // around them.
         cli::printRejectedValue(err, {"-b", kLongValue.c_str()});
       },
       expected::rejectedValue("-b", longValueShown())},
  };
  // A new recorder for each message, so that no write of one is counted for the next.
  for (const Message& message : messages) {
    RecordedWrites err;
    message.print(err.file());
    // Comparing the whole list checks text and number of writes at once: a message split in two
    // gives two elements and fails, even if the joined text is right.
    EXPECT_EQ(err.writes(), std::vector<std::string>{message.text}) << message.what;
  }
}

}  // namespace
