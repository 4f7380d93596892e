// SPDX-License-Identifier: MIT
int launchProbe(int threads);

// Without arguments argc is 1, below the limit where launchProbe throws.
int main(int argc, char**) { return launchProbe(argc) > 0 ? 0 : 1; }
