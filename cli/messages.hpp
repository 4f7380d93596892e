// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>

#include "cli/command.hpp"
#include "generation/run.hpp"
#include "gpu/cuda_runtime_platform.hpp"
#include "report/device_report.hpp"

// The program's error messages, written to standard error in Russian.
namespace cli {

void printRejectedValue(std::FILE* err, const RejectValue& rejected);
void printGenerationFailure(std::FILE* err, const generation::Failure& failure);
void printReportFailure(std::FILE* err, const report::QueryFailure& failure);
void printCudaUnavailable(std::FILE* err, const gpu::CudaUnavailable& unavailable);
// Allocates nothing, for it answers a failed allocation.
void printOutOfMemory(std::FILE* err);
void printWriteFailure(std::FILE* err, const char* reason);

}  // namespace cli
