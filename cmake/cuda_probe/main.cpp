// SPDX-License-Identifier: MIT
#include <string>

std::string launchProbe(int threads);

int main(int argc, char**) { return launchProbe(argc).empty() ? 1 : 0; }
