#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The reach check reads a program built here as CMake asked nvcc to build it: its machine
code and PTX architectures, the PTX's ISA and the runtime's CUDA version; with --ptxas-dir,
each driver's ptxas gives the PTX verdicts that the table gives, and refutes a table that gives
others.

Usage: device_code_test.py CHECK CUOBJDUMP CUDA_VERSION PROGRAM ARCHITECTURES [PTXAS_DIR]
where ARCHITECTURES is the program's CUDA_ARCHITECTURES with commas (75,86-real,90-virtual);
the words that nvcc resolves itself (all, all-major, native) are not checked, and the test is
skipped.
"""
import os
import re
import subprocess
import sys
import tempfile

SKIPPED = 77


def expected_line(rules, architectures, cuda):
    machine, ptx = set(), set()
    for entry in architectures.split(","):
        number, _, kind = entry.partition("-")
        if kind != "virtual":
            machine.add(int(number))
        if kind != "real":
            ptx.add(int(number))
    isa = re.search(r"^cuda %s ([0-9.]+)$" % re.escape(cuda), rules, re.M)
    driver = re.search(r"^runtime %s ([0-9.]+)$" % cuda.split(".")[0], rules, re.M)
    if not isa or not driver:
        sys.exit("FAIL: the rules know no PTX ISA or drivers for CUDA " + cuda)

    def listed(words):
        return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " and " + words[-1]

    found = []
    if machine:
        found.append("machine code " + listed(["sm_%d" % n for n in sorted(machine)]))
    if ptx:
        found.append("PTX " + listed(["compute_%d of ISA %s" % (n, isa.group(1))
                                      for n in sorted(ptx)]))
    return "Device code: %s; the CUDA %s runtime, which takes driver %s or later." % (
        "; ".join(found), cuda, driver.group(1))


def main():
    if len(sys.argv) not in (6, 7):
        sys.exit(__doc__)
    check, cuobjdump, cuda_version, program, architectures = sys.argv[1:6]
    if architectures in ("all", "all-major", "native"):
        print("%s: nvcc chose the architectures, which this test cannot know" % architectures)
        return SKIPPED
    cuda = ".".join(cuda_version.split(".")[:2])
    with open(os.path.join(os.path.dirname(check), "nvidia_rules.txt"), encoding="utf-8") as f:
        rules = f.read()
    command = [sys.executable, check, "--cuobjdump", cuobjdump, program]
    if len(sys.argv) == 7:
        command += ["--ptxas-dir", sys.argv[6]]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True)
    print(done.stdout + done.stderr)
    if done.returncode != 0:
        sys.exit("FAIL: the check ended with status %d" % done.returncode)
    want = expected_line(rules, architectures, cuda)
    if done.stdout.splitlines()[0] != want:
        sys.exit("FAIL: the check read other device code than was built: " + want)
    if len(sys.argv) == 7:
        judged = re.findall(r"^ptxas [0-9.]+ \(driver ([0-9]+)\): ", done.stdout, re.M)
        drivers = re.findall(r"^driver ([0-9]+) ", rules, re.M)
        if judged != drivers:
            sys.exit("FAIL: ptxas judged for drivers %s of %s" % (judged, drivers))
        # Rules by which no driver compiles any PTX: the ptxas that do must fail the check.
        # Where none does (PTX of an ISA newer than every driver's), there is nothing to refute.
        compiled = re.findall(r"^ptxas .*: compiles the PTX for ([0-9]+) of ", done.stdout, re.M)
        if not any(int(count) for count in compiled):
            print("no driver's ptxas compiles this PTX: no table to refute")
            return 0
        with tempfile.TemporaryDirectory() as folder:
            wrong = os.path.join(folder, "nvidia_rules.txt")
            with open(wrong, "w", encoding="utf-8") as f:
                f.write(re.sub(r"^(cuda [0-9.]+) [0-9.]+$", r"\1 1.0", rules, flags=re.M))
            refuted = subprocess.run(command + ["--rules", wrong], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, universal_newlines=True)
        if refuted.returncode != 1 or "NOT as the table says" not in refuted.stdout:
            sys.exit("FAIL: ptxas did not refute rules by which no driver compiles PTX:\n"
                     + refuted.stdout + refuted.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
