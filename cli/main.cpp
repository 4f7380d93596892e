// SPDX-License-Identifier: MIT
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <type_traits>
#include <variant>

#include "cli/command.hpp"
#include "cli/messages.hpp"
#include "cli/scan.hpp"
#include "cli/texts.hpp"
#include "generation/run.hpp"
#include "gpu/platform.hpp"
#include "report/device_report.hpp"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int carryOut(const cli::Command& command) {
  return std::visit(
      [](const auto& chosen) -> int {
        using Chosen = std::decay_t<decltype(chosen)>;
        if constexpr (std::is_same_v<Chosen, cli::ShowUsage>) {
          cli::printUsage();
        } else if constexpr (std::is_same_v<Chosen, cli::ShowManual>) {
          cli::printManual();
        } else if constexpr (std::is_same_v<Chosen, cli::ShowVersion>) {
          cli::printVersionLine();
        } else if constexpr (std::is_same_v<Chosen, cli::ReportMissingArguments>) {
          cli::printMissingArguments();
        } else if constexpr (std::is_same_v<Chosen, cli::RejectValue>) {
          cli::printRejectedValue(stderr, chosen);
          return kExitUsage;
        } else if constexpr (std::is_same_v<Chosen, cli::ShowDeviceReport>) {
          const gpu::ServingPlatform serving = gpu::chooseServingPlatform();
          if (serving.cudaUnavailable) cli::printCudaUnavailable(stderr, *serving.cudaUnavailable);
          for (const auto& failure :
               report::printDeviceReport(*serving.platform, serving.deviceCount, stdout)) {
            cli::printReportFailure(stderr, failure);
          }
        } else if constexpr (std::is_same_v<Chosen, cli::Generate>) {
          // The numbers alone: which device serves them is for -i to say.
          const gpu::ServingPlatform serving = gpu::chooseServingPlatform();
          if (const auto failure = generation::runGeneration(*serving.platform, chosen.blockCount,
                                                             chosen.threadCount, stdout)) {
            cli::printGenerationFailure(stderr, *failure);
            return kExitFailure;
          }
        }
        return kExitSuccess;
      },
      command);
}

std::terminate_handler defaultTerminate = nullptr;

// The C++ runtime allocates its reserve for exceptions before main. Where even that failed,
// the heap was exhausted from the start and the first failed allocation cannot throw: the
// runtime then ends in std::terminate with no exception. An exception that is active here is
// something else and ends as it would by default.
[[noreturn]] void terminateOnExhaustedMemory() {
  if (std::current_exception() == nullptr) {
    cli::printOutOfMemory(stderr);
    std::fflush(stdout);
    std::_Exit(kExitFailure);
  }
  defaultTerminate();
  std::abort();
}

// Whatever the outcome, output that did not reach its destination is a failure.
bool standardOutputWritten() {
  return std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good();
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
    status = carryOut(cli::scanCommandLine(argc, argv));
  } catch (const std::bad_alloc&) {
    cli::printOutOfMemory(stderr);
  }
  if (!standardOutputWritten()) {
    cli::printWriteFailure(stderr, std::strerror(errno != 0 ? errno : EIO));
    return kExitFailure;
  }
  return status;
}
