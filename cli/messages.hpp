#pragma once

#include <cstdio>
#include <string>

#include "cli/command.hpp"
#include "generation/run.hpp"
#include "gpu/platform.hpp"
#include "report/device_report.hpp"

// The program's error messages, written to standard error in Russian.
namespace cli {

void printRejectedValue(std::FILE* err, const RejectValue& rejected);
void printGenerationFailure(std::FILE* err, const generation::Failure& failure);
void printReportFailure(std::FILE* err, const report::QueryFailure& failure);
void printCudaUnavailable(std::FILE* err, const gpu::CudaUnavailable& unavailable);
void printWriteFailure(std::FILE* err, const std::string& reason);

}  // namespace cli
