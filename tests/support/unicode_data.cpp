// SPDX-License-Identifier: MIT
#include "tests/support/unicode_data.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tests {
namespace {

constexpr char32_t kCodePoints = 0x110000;
// The Unicode version whose characters the escape knows.
constexpr int kEscapesUnicodeMajor = 15;
constexpr int kEscapesUnicodeMinor = 1;
// Unicode 15.1 added nothing that must be escaped, so data of 15.0 or later judges every code
// point that the escape knows; in older data, what is unassigned may be assigned since.
constexpr int kDataJudgingAllMajor = 15;
constexpr int kDataJudgingAllMinor = 0;

bool older(int major, int minor, int thanMajor, int thanMinor) {
  return major < thanMajor || (major == thanMajor && minor < thanMinor);
}

void markRange(CodePointShowing& showing, char32_t first, char32_t last, Showing how) {
  // `last` is included. The second bound keeps writes inside the table, and a range whose first
  // exceeds its last marks nothing.
  for (char32_t point = first; point <= last && point < kCodePoints; ++point) showing[point] = how;
}

char32_t hexValue(const std::string& digits) {
  // std::stoul throws std::invalid_argument when the text does not begin with a number.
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
      // Lines with fewer than three fields, blank ones among them, do not count as records.
      continue;
    }
    ++records;
    const char32_t point = hexValue(code);
    // U+0020 is the one Zs character left raw; U+00A0, also Zs, is escaped.
    const bool escaped = category == "Cc" || category == "Cf" || category == "Zl" ||
                         category == "Zp" || (category == "Zs" && point != U' ');
    if (name.find(", First>") != std::string::npos) {
      // The first line of a pair only stores its point; the last line marks the whole range, so
      // the two must come in that order.
      rangeFirst = point;
    } else if (name.find(", Last>") != std::string::npos) {
      if (escaped) markRange(showing, rangeFirst, point, Showing::Escaped);
    } else if (escaped) {
      markRange(showing, point, point, Showing::Escaped);
    }
  }
  return records > 0;
}

// Lines such as "180B..180F    ; Default_Ignorable_Code_Point # ..." or "2FFC..2FFF    ; 15.1
// # ...": a code point or a range, and its property's value. Gives how many lines held one.
template <typename Mark>
std::size_t readRanges(std::istream& in, Mark mark) {
  std::size_t ranges = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t semicolon = line.find(';');
    if (line.empty() || line[0] == '#' || semicolon == std::string::npos) continue;
    std::istringstream property(line.substr(semicolon + 1));
    std::string value;
    // Extraction stops at white space, which drops the trailing "# ..." remark.
    property >> value;
    std::istringstream codes(line.substr(0, semicolon));
    std::string range;
    codes >> range;
    const std::size_t dots = range.find("..");
    // For "180B..180F", `dots` is 4, giving 0x180B and 0x180F. A lone "00AD" has no dots, so
    // substr takes all of it and `last` equals `first`.
    const char32_t first = hexValue(range.substr(0, dots));
    const char32_t last = dots == std::string::npos ? first : hexValue(range.substr(dots + 2));
    ranges += mark(first, last, value);
  }
  return ranges;
}

bool readDefaultIgnorables(std::istream& in, CodePointShowing& showing) {
  return readRanges(in, [&](char32_t first, char32_t last, const std::string& property) {
           // The file lists other properties too; their lines are neither marked nor counted.
           if (property != "Default_Ignorable_Code_Point") return false;
           markRange(showing, first, last, Showing::Escaped);
           return true;
         }) > 0;
}

// Ages such as "15.1". A code point without one is unassigned in the data: judged only where
// the data is new enough, unless it is default-ignorable, which an unassigned one stays.
bool readAges(std::istream& in, CodePointShowing& showing) {
  std::vector<bool> aged(kCodePoints, false);
  int newestMajor = 0;
  int newestMinor = 0;
  const std::size_t ranges =
      readRanges(in, [&](char32_t first, char32_t last, const std::string& age) {
        int major = 0;
        int minor = 0;
        if (std::sscanf(age.c_str(), "%d.%d", &major, &minor) != 2) return false;
        if (older(kEscapesUnicodeMajor, kEscapesUnicodeMinor, major, minor)) {
          markRange(showing, first, last, Showing::Newer);
        }
        if (older(newestMajor, newestMinor, major, minor)) {
          newestMajor = major;
          newestMinor = minor;
        }
        for (char32_t point = first; point <= last && point < kCodePoints; ++point) {
          aged[point] = true;
        }
        return true;
      });
  if (older(newestMajor, newestMinor, kDataJudgingAllMajor, kDataJudgingAllMinor)) {
    for (char32_t point = 0; point < kCodePoints; ++point) {
      if (!aged[point] && showing[point] == Showing::Raw) showing[point] = Showing::Newer;
    }
  }
  return ranges > 0;
}

}  // namespace

std::optional<CodePointShowing> readCodePointShowing(const std::string& folder,
                                                     std::string& problem) {
  CodePointShowing showing(kCodePoints, Showing::Raw);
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
  std::ifstream ages(folder + "/DerivedAge.txt");
  if (!readAges(ages, showing)) {
    problem = "no ages of code points in " + folder + "/DerivedAge.txt";
    return std::nullopt;
  }
  return showing;
}

std::string utf8(char32_t point) {
  std::string bytes;
  // The lead byte carries the length and the top bits, each further byte six more bits. U+0416
  // gives 0xc0 | 0x10 = 0xd0 and 0x80 | 0x16 = 0x96.
  if (point < 0x80) {
    bytes += static_cast<char>(point);
  } else if (point < 0x800) {
    bytes += static_cast<char>(0xc0 | point >> 6);
    bytes += static_cast<char>(0x80 | (point & 0x3f));
  } else if (point < 0x10000) {
    bytes += static_cast<char>(0xe0 | point >> 12);
    bytes += static_cast<char>(0x80 | (point >> 6 & 0x3f));
    bytes += static_cast<char>(0x80 | (point & 0x3f));
  } else {
    bytes += static_cast<char>(0xf0 | point >> 18);
    bytes += static_cast<char>(0x80 | (point >> 12 & 0x3f));
    bytes += static_cast<char>(0x80 | (point >> 6 & 0x3f));
    bytes += static_cast<char>(0x80 | (point & 0x3f));
  }
  return bytes;
}

}  // namespace tests
