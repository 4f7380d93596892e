// SPDX-License-Identifier: MIT
#pragma once

// The fixed console texts, written to standard output.
namespace cli {

void printUsage();
void printManual();
void printVersionLine();
void printMissingArguments();

}  // namespace cli
