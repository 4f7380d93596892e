// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tests {

enum class Locale { C, Russian };

struct ProgramResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// A build of the program, what its environment holds beside the locale, and the words that
// start it where it does not run on this machine as it is (a GPU simulator, say); a cross
// build's emulator otherwise.
struct Program {
  std::string path;
  std::vector<std::string> environment;
  std::vector<std::string> launcher = {};
};

// The built gpurand, as it ships.
Program gpurand();

// Runs the program with the locale and the program's own environment entries as the only
// things in its environment. Standard output goes to a pipe, or to the file at stdoutPath.
ProgramResult run(const Program& program, const std::vector<std::string>& arguments,
                  Locale locale = Locale::C,
                  const std::optional<std::string>& stdoutPath = std::nullopt);

// run() with standard output on a terminal of its own, a pseudo-terminal in raw mode, so that
// what the program writes arrives unchanged; std::nullopt where this machine gives none.
std::optional<ProgramResult> runOnTerminal(const Program& program,
                                           const std::vector<std::string>& arguments);

// Where stdbuf is, which starts a program with its standard output buffered as asked.
inline constexpr const char* kStdbuf = "/usr/bin/stdbuf";

// run() for the built gpurand.
ProgramResult runGpurand(const std::vector<std::string>& arguments, Locale locale = Locale::C,
                         const std::optional<std::string>& stdoutPath = std::nullopt);

// The same with an argument vector that holds nothing, not even the program name.
ProgramResult runWithoutProgramName(const Program& program);

// The same with `name` as the program name, argv[0], as the shell's `exec -a` gives it.
ProgramResult runNamed(const Program& program, const std::string& name,
                       const std::vector<std::string>& arguments);

// Whether a cross build starts the program through an emulator, which cannot start it with
// an empty argument vector.
bool startsThroughEmulator();

// runGpurand() with the address space limited to `bytes` (prlimit --as), so that memory runs
// out at a chosen size.
inline constexpr const char* kPrlimit = "/usr/bin/prlimit";
ProgramResult runGpurandWithAddressSpace(const std::vector<std::string>& arguments,
                                         std::size_t bytes);

std::string readFile(const std::string& path);

// The pieces between line feeds; a final line feed leaves an empty last piece.
std::vector<std::string> lines(const std::string& text);

}  // namespace tests
