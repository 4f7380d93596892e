// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tests {

// A folder of its own under TMPDIR (/tmp when TMPDIR is unset or empty), removed with
// everything in it when the object goes: test runs of two users, or two runs at once, never
// share a file name, and a run leaves nothing behind.
class ScratchFolder {
 public:
  ScratchFolder();  // throws std::runtime_error when the folder cannot be made
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace tests
