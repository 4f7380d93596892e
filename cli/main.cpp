// SPDX-License-Identifier: MIT
#include <stdio_ext.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <variant>

#include "cli/command.hpp"
#include "cli/messages.hpp"
#include "cli/scan.hpp"
#include "cli/texts.hpp"
#include "generation/cuda_rand.hpp"
#include "generation/run.hpp"
#include "gpu/serving_platform.hpp"
#include "report/device_report.hpp"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// One handler per alternative: a new kind of command has no handler until it is given one,
// and does not compile until then.
struct CarryOut {
  int operator()(const cli::ShowUsage&) const {
    cli::printUsage();
    return kExitSuccess;
  }
  int operator()(const cli::ShowManual&) const {
    cli::printManual();
    return kExitSuccess;
  }
  int operator()(const cli::ShowVersion&) const {
    cli::printVersionLine();
    return kExitSuccess;
  }
  int operator()(const cli::ReportMissingArguments&) const {
    cli::printMissingArguments();
    return kExitSuccess;
  }
  int operator()(const cli::RejectValue& rejected) const {
    cli::printRejectedValue(stderr, rejected);
    return kExitUsage;
  }
  int operator()(const cli::ShowDeviceReport&) const {
    const gpu::ServingPlatform serving = gpu::chooseServingPlatform(generation::cudaRandKernel());
    if (serving.cudaUnavailable) cli::printCudaUnavailable(stderr, *serving.cudaUnavailable);
    for (const auto& failure :
         report::printDeviceReport(*serving.platform, serving.deviceCount, stdout)) {
      cli::printReportFailure(stderr, failure);
    }
    return kExitSuccess;
  }
  int operator()(const cli::Generate& generate) const {
    // The numbers alone: which device serves them is for -i to say.
    const gpu::ServingPlatform serving = gpu::chooseServingPlatform(generation::cudaRandKernel());
    if (const auto failure = generation::runGeneration(*serving.platform, generate.blockCount,
                                                       generate.threadCount, stdout)) {
      cli::printGenerationFailure(stderr, *failure);
      return kExitFailure;
    }
    return kExitSuccess;
  }
};

// Whatever the outcome, output that did not reach its destination is a failure. Once a write
// has failed, what is still buffered is dropped rather than written after the hole, so that a
// reader receives the start of the output and nothing else.
bool standardOutputWritten() {
  if (!std::ferror(stdout) && std::fflush(stdout) == 0) return true;
  __fpurge(stdout);
  return false;
}

std::terminate_handler defaultTerminate = nullptr;

// The C++ runtime allocates its reserve for exceptions before main. Where even that failed,
// the heap was exhausted from the start and the first failed allocation cannot throw: the
// runtime then ends in std::terminate with no exception. An exception that is active here is
// something else and ends as it would by default.
[[noreturn]] void terminateOnExhaustedMemory() {
  if (std::current_exception() == nullptr) {
    cli::printOutOfMemory(stderr);
    standardOutputWritten();
    std::_Exit(kExitFailure);
  }
  defaultTerminate();
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  defaultTerminate = std::set_terminate(terminateOnExhaustedMemory);
  // Where the locale is missing the program goes on in "C", with a decimal point.
  std::setlocale(LC_ALL, "ru_RU.UTF-8");
  // A missing locale leaves errno set; from here on it is left to what fails last, and a
  // failed write to standard output comes last.
  errno = 0;
  int status = kExitFailure;
  // The scan allocates nothing; what comes after it may, and a failed allocation ends the
  // program with a message rather than an abort.
  try {
    status = std::visit(CarryOut{}, cli::scanCommandLine(argc, argv));
  } catch (const std::bad_alloc&) {
    cli::printOutOfMemory(stderr);
  }
  if (!standardOutputWritten()) {
    cli::printWriteFailure(stderr, std::strerror(errno != 0 ? errno : EIO));
    return kExitFailure;
  }
  return status;
}
