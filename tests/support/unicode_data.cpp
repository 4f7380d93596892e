// SPDX-License-Identifier: MIT
#include "tests/support/unicode_data.hpp"

#include <fstream>
#include <sstream>

namespace tests {
namespace {

constexpr char32_t kCodePoints = 0x110000;

void markRange(CodePointShowing& showing, char32_t first, char32_t last, Showing how) {
  for (char32_t point = first; point <= last && point < kCodePoints; ++point) showing[point] = how;
}

char32_t hexValue(const std::string& digits) {
  return static_cast<char32_t>(std::stoul(digits, nullptr, 16));
}

// Lines such as "0085;<control>;Cc;..." and, for a range, "<..., First>" and "<..., Last>"
// lines with the same category.
bool readCategories(std::istream& in, CodePointShowing& showing) {
  std::size_t records = 0;
  char32_t rangeFirst = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string code, name, category;
    if (!std::getline(fields, code, ';') || !std::getline(fields, name, ';') ||
        !std::getline(fields, category, ';')) {
      continue;
    }
    ++records;
    const char32_t point = hexValue(code);
    const bool escaped = category == "Cc" || category == "Cf" || category == "Zl" ||
                         category == "Zp" || (category == "Zs" && point != U' ');
    const Showing how = escaped ? Showing::Escaped : Showing::Raw;
    if (name.find(", First>") != std::string::npos) {
      rangeFirst = point;
    } else if (name.find(", Last>") != std::string::npos) {
      markRange(showing, rangeFirst, point, how);
    } else {
      markRange(showing, point, point, how);
    }
  }
  return records > 0;
}

// Lines such as "180B..180F    ; Default_Ignorable_Code_Point # ...".
bool readDefaultIgnorables(std::istream& in, CodePointShowing& showing) {
  std::size_t ranges = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t semicolon = line.find(';');
    if (line.empty() || line[0] == '#' || semicolon == std::string::npos) continue;
    std::istringstream property(line.substr(semicolon + 1));
    std::string name;
    property >> name;
    if (name != "Default_Ignorable_Code_Point") continue;
    std::istringstream codes(line.substr(0, semicolon));
    std::string range;
    codes >> range;
    const std::size_t dots = range.find("..");
    const char32_t first = hexValue(range.substr(0, dots));
    const char32_t last = dots == std::string::npos ? first : hexValue(range.substr(dots + 2));
    markRange(showing, first, last, Showing::Escaped);
    ++ranges;
  }
  return ranges > 0;
}

}  // namespace

std::optional<CodePointShowing> readCodePointShowing(const std::string& folder,
                                                     std::string& problem) {
  CodePointShowing showing(kCodePoints, Showing::Unassigned);
  std::ifstream categories(folder + "/UnicodeData.txt");
  if (!readCategories(categories, showing)) {
    problem = "no character records in " + folder + "/UnicodeData.txt";
    return std::nullopt;
  }
  std::ifstream properties(folder + "/DerivedCoreProperties.txt");
  if (!readDefaultIgnorables(properties, showing)) {
    problem = "no default-ignorable code points in " + folder + "/DerivedCoreProperties.txt";
    return std::nullopt;
  }
  return showing;
}

}  // namespace tests
