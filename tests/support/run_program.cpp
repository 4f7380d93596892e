// SPDX-License-Identifier: MIT
#include "tests/support/run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "tests/build_facts.hpp"

namespace tests {
namespace {

// Throws with the name of the failed step alone; callers pass the result already compared, so
// system calls with different success values share it.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Drains both pipes together, so that neither can fill up and stall the program.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
  // A negative descriptor makes poll skip its entry and leave revents at 0, which serves both for
  // a stream that was never piped and for one already closed below.
  std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  std::string* sinks[] = {&out, &err};
  int open = 0;
  // Only real descriptors count: with standard output sent to a file, outFd is -1 and the loop
  // waits for standard error alone.
  for (const pollfd& fd : fds) open += fd.fd >= 0;
  while (open > 0) {
    check(poll(fds.data(), fds.size(), -1) >= 0, "poll");
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        // A pipe ends with a read of 0, while a pseudo-terminal on Linux ends with -1 (EIO) once
        // its last writer is gone, so both count as the end. This closes the descriptor, so the
        // caller must not.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Standard output goes to the file at stdoutPath, else to the write end of `terminal` where it
// is given, else to a pipe.
ProgramResult spawn(const std::string& file, std::vector<std::string> words,
                    const std::vector<std::string>& extraEnvironment, Locale locale,
                    const std::optional<std::string>& stdoutPath,
                    const std::optional<std::array<int, 2>>& terminal = std::nullopt) {
  int outPipe[2] = {-1, -1};
  int errPipe[2];
  // Both terminal descriptors become this function's to close, just like a pipe's: the writing end
  // after the spawn, the reading end in drain.
  if (terminal) {
    outPipe[0] = (*terminal)[0];
    outPipe[1] = (*terminal)[1];
  } else if (!stdoutPath) {
    check(pipe2(outPipe, O_CLOEXEC) == 0, "pipe");
  }
  // Close-on-exec keeps the original pipe ends out of the program; the copies that adddup2 makes
  // at descriptors 1 and 2 don't inherit the flag.
  check(pipe2(errPipe, O_CLOEXEC) == 0, "pipe");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutPath) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath->c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

  // The pointers lead into `words`, which must stay unchanged until the spawn. Empty `words` gives
  // an argv of just the null terminator, which runWithoutProgramName relies on.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::string locpath =
      std::string("LOCPATH=") + (locale == Locale::Russian ? build::kLocales : build::kNoLocales);
  std::vector<std::string> environment{locpath};
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  // Pointers are taken only once `environment` is complete, since a vector that grows may move its
  // strings and leave earlier pointers dangling.
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid;
  const int spawned = posix_spawnp(&pid, file.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its own writing ends before draining: while one stays open, the reading
  // end never reports the end of output and drain would wait forever.
  if (outPipe[1] >= 0) close(outPipe[1]);
  close(errPipe[1]);
  check(spawned == 0, ("posix_spawn " + file).c_str());

  ProgramResult result;
  // Draining comes before waitpid because a program that fills a pipe blocks until someone reads,
  // and so would never exit.
  drain(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  check(waitpid(pid, &status, 0) == pid, "waitpid");
  // A death by signal is reported as a shell does: SIGABRT, 6, gives 134.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Reading /dev/full yields zero bytes without end, so its contents are not read back.
  if (stdoutPath && *stdoutPath != "/dev/full") {
    result.out = readFile(*stdoutPath);
  }
  return result;
}

// A cross build starts the program through the emulator that runs these tests, as the host
// kernel cannot; the emulator, or the program's own launcher, then names the program by its
// path. The words first, then the file that they start.
std::pair<std::vector<std::string>, std::string> startingWords(
    const Program& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> launcher = program.launcher;
  // The program's own launcher takes precedence over the build's emulator.
  if (launcher.empty()) launcher.assign(build::kEmulator.begin(), build::kEmulator.end());
  std::vector<std::string> words = launcher;
  // Started directly, the program sees "gpurand" as argv[0] wherever it lies; after a launcher
  // this word must be the real path, for the launcher to find it.
  words.push_back(launcher.empty() ? "gpurand" : program.path);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return {words, launcher.empty() ? program.path : launcher.front()};
}

}  // namespace

bool startsThroughEmulator() { return !build::kEmulator.empty(); }

Program gpurand() { return {build::kProgram, {}}; }

ProgramResult run(const Program& program, const std::vector<std::string>& arguments, Locale locale,
                  const std::optional<std::string>& stdoutPath) {
  auto [words, file] = startingWords(program, arguments);
  return spawn(file, std::move(words), program.environment, locale, stdoutPath);
}

std::optional<ProgramResult> runOnTerminal(const Program& program,
                                           const std::vector<std::string>& arguments) {
  // Raw mode turns off output processing, which would otherwise turn each "\n" into "\r\n".
  termios raw{};
  cfmakeraw(&raw);
  std::array<int, 2> terminal;  // the reading end, then the program's
  if (openpty(&terminal[0], &terminal[1], nullptr, &raw, nullptr) != 0) return std::nullopt;
  // openpty takes no close-on-exec flag, so it is set afterwards on both ends.
  for (const int fd : terminal) fcntl(fd, F_SETFD, FD_CLOEXEC);
  auto [words, file] = startingWords(program, arguments);
  return spawn(file, std::move(words), program.environment, Locale::C, std::nullopt, terminal);
}

ProgramResult runGpurand(const std::vector<std::string>& arguments, Locale locale,
                         const std::optional<std::string>& stdoutPath) {
  return run(gpurand(), arguments, locale, stdoutPath);
}

ProgramResult runWithoutProgramName(const Program& program) {
  // The path is started directly, passing over launcher and emulator, as either would need words
  // of its own in argv.
  return spawn(program.path, {}, program.environment, Locale::C, std::nullopt);
}

ProgramResult runNamed(const Program& program, const std::string& name,
                       const std::vector<std::string>& arguments) {
  std::vector<std::string> words{name};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return spawn(program.path, std::move(words), program.environment, Locale::C, std::nullopt);
}

ProgramResult runGpurandWithAddressSpace(const std::vector<std::string>& arguments,
                                         std::size_t bytes) {
  // prlimit sets the limit on itself and then executes the program in its place, so the exit
  // status collected is the program's own.
  std::vector<std::string> words{"prlimit", "--as=" + std::to_string(bytes), "--", build::kProgram};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return spawn(kPrlimit, std::move(words), {}, Locale::C, std::nullopt);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  // "a\n\nb" gives "a", "" and "b"; an empty text gives one empty piece, so the result is never
  // empty.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    result.push_back(text.substr(start, end - start));
  }
  result.push_back(text.substr(start));
  return result;
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, with no error raised.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

}  // namespace tests
