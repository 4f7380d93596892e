// SPDX-License-Identifier: MIT
// libFuzzer target: any argument vector, split at NUL bytes, through the scan, and every
// argument through the escape, judged against Unicode's own character data (the folder in
// GPURAND_UNICODE_DATA) rather than against the escape's table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/escape.hpp"
#include "cli/messages.hpp"
#include "cli/scan.hpp"
#include "tests/fuzz/shown_form.hpp"
#include "tests/support/unicode_data.hpp"

namespace {

// Splits each input into an argument vector, scans it and traps on the first property that does
// not hold. The code point table is loaded once, before the first input, and then serves as the
// judge of every argument's escaped form. A generate command must carry positive counts. A
// rejected value must have failed conversion, stand right after its option and be quoted correctly
// in the printed message.
tests::CodePointShowing codePointShowing;

[[noreturn]] void finding(const std::string& what) {
  // The trap ends the process without flushing streams, so the message goes out first; libFuzzer
  // takes the signal as a crash and keeps the input.
  std::fprintf(stderr, "fuzz_scan: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

bool isValueOption(const std::string& option) {
  return option == "-b" || option == "--blocks" || option == "-t" || option == "--threads";
}

void checkShownForm(const std::string& value) {
  const std::string problem =
      fuzz::judgeShownForm(cli::escapeArgument(value), value, codePointShowing);
  if (!problem.empty()) finding("the escape of an argument: " + problem);
}

// The whole message, as it goes to standard error: one line, the value in its shown form
// between the quotes.
void checkRejectionMessage(const cli::RejectValue& rejected) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* message = open_memstream(&text, &size);
  if (message == nullptr) finding("open_memstream failed");
  cli::printRejectedValue(message, rejected);
  // The buffer and its size are valid only after a flush or a close, so the stream is closed
  // before they are read; freeing the buffer is the caller's task.
  std::fclose(message);
  const std::string printed(text, size);
  std::free(text);
  const std::string quoted = "«" + cli::escapeArgument(rejected.value) + "»";
  // The first line feed must be the last byte: "ab\n" has size 3 and its line feed at 2. An empty
  // message passes here, since 0 - 1 wraps round to npos, but fails the next check.
  if (printed.find('\n') != printed.size() - 1) finding("the message is not one line");
  if (printed.find(quoted) == std::string::npos) finding("the message misquotes the value");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("GPURAND_UNICODE_DATA");
  if (folder == nullptr) {
    std::fputs(
        "fuzz_scan: GPURAND_UNICODE_DATA must name the folder of UnicodeData.txt "
        "(Debian: unicode-data, /usr/share/unicode)\n",
        stderr);
    std::exit(1);
  }
  std::string problem;
  std::optional<tests::CodePointShowing> showing = tests::readCodePointShowing(folder, problem);
  if (!showing) {
    std::fprintf(stderr, "fuzz_scan: %s\n", problem.c_str());
    std::exit(1);
  }
  codePointShowing = std::move(*showing);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments{"gpurand"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    // A NUL ends an argument, even an empty one: the bytes a, NUL, NUL, b give "a", "" and "b".
    // The push after the loop adds the last one, so an empty input still yields one empty
    // argument.
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  arguments.push_back(current);

  std::vector<const char*> argv;
  // These pointers refer to the strings' own storage, so `arguments` must not change from here on.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const cli::Command command =
      cli::scanCommandLine(static_cast<int>(arguments.size()), argv.data());

  if (const auto* generate = std::get_if<cli::Generate>(&command)) {
    if (generate->blockCount <= 0 || generate->threadCount <= 0) finding("a run without counts");
  }
  if (const auto* rejected = std::get_if<cli::RejectValue>(&command)) {
    if (!isValueOption(rejected->option) || cli::convertCount(rejected->value)) {
      finding("a rejected value that is no failed conversion");
    }
    // Both are read in place: the option and the argument right after it.
    bool inPlace = false;
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
      inPlace = inPlace || (rejected->option == argv[i] && rejected->value == argv[i + 1]);
    }
    if (!inPlace) finding("a rejected value that is not the argument after its option");
    checkRejectionMessage(*rejected);
  }
  for (std::size_t i = 1; i < arguments.size(); ++i) checkShownForm(arguments[i]);
  return 0;
}
