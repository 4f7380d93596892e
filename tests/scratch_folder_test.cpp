// SPDX-License-Identifier: MIT
#include "tests/support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets TMPDIR for one scope and puts back what was there.
class TmpdirSetting {
 public:
  // A null `value` unsets the variable, while an empty string sets it to empty; the two are
  // separate cases below. The old value is copied, since the pointer from getenv may not survive
  // the setenv that follows.
  explicit TmpdirSetting(const char* value) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    if (value) {
      setenv("TMPDIR", value, 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  ~TmpdirSetting() {
    if (saved_) {
      setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  // Empty when TMPDIR was not set at all, so that the destructor unsets it then and does not leave
  // it as an empty string.
  std::optional<std::string> saved_;
};

TEST(ScratchFolder, EachIsNewAndGoesWithEverythingInIt) {
  std::string first;
  std::string second;
  {
    const tests::ScratchFolder one;
    const tests::ScratchFolder other;
    // The paths are copied out because they are checked once more after both folders are gone.
    first = one.path();
    second = other.path();
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_TRUE(fs::is_directory(second));
    // The temporary stream is closed at the end of the statement, so the file is written before
    // the folder is removed.
    std::ofstream(one.file("numbers.txt")) << "0.500000";
    // A folder with a file in it makes sure that the removal goes down into subfolders.
    fs::create_directory(one.file("inner"));
    std::ofstream(one.file("inner/text.txt")) << "text";
    ASSERT_TRUE(fs::exists(one.file("inner/text.txt")));
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

TEST(ScratchFolder, LivesUnderTmpdirOrElseUnderTmp) {
  const tests::ScratchFolder outer;
  struct Case {
    const char* tmpdir;
    std::string base;
  };
  const Case cases[] = {
      {outer.path().c_str(), outer.path()},
      {"", "/tmp"},
      {nullptr, "/tmp"},
  };
  for (const Case& c : cases) {
    // Set before the folder is made, which reads it, and destroyed after the folder, in reverse
    // order.
    const TmpdirSetting setting(c.tmpdir);
    const tests::ScratchFolder folder;
    const fs::path path(folder.path());
    EXPECT_EQ(path.parent_path(), c.base) << (c.tmpdir ? c.tmpdir : "TMPDIR unset");
    EXPECT_EQ(path.filename().string().rfind("gpurand-test.", 0), 0u) << path;
    EXPECT_TRUE(fs::is_directory(path));
  }
}

TEST(ScratchFolder, AnUnusableTmpdirIsNamedInTheError) {
  const tests::ScratchFolder outer;
  // Nothing creates "missing", so its parent exists but the folder itself does not.
  const TmpdirSetting setting(outer.file("missing").c_str());
  try {
    const tests::ScratchFolder folder;
    FAIL() << "made " << folder.path();
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    // The message has to carry both the path and the system's reason.
    EXPECT_NE(message.find(outer.file("missing")), std::string::npos) << message;
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
  }
}

}  // namespace
