#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The reach check's derivation, from device code described in words, against counts that were
measured by hand, and its comparison with the docs' blocks."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kernel_reach  # noqa: E402

CHECK = os.path.join(HERE, "kernel_reach.py")
SOURCE = os.path.dirname(os.path.dirname(HERE))

# The device code of the builds in question, as nvcc makes it.
CUDA_13_5_OLDEST = "sm_75 compute_75:9.5"
CUDA_13_5_ALL_MAJOR = "sm_75 sm_80 sm_90 sm_100 sm_110 sm_120 compute_120:9.5"
CUDA_13_0_OLDEST = "sm_75 compute_75:9.0"
CUDA_12_4_OLDEST = "sm_50 compute_50:8.4"
CUDA_12_4_ALL_MAJOR = "sm_50 sm_60 sm_70 sm_80 sm_90 compute_90:8.4"
CUDA_11_8_ALL_MAJOR = "sm_35 sm_50 sm_60 sm_70 sm_80 sm_90 compute_90:7.8"

# platform, device code, runtime, cells that run, cells, and some cells' verdicts by
# (compute capability, driver branch).
ROWS = [
    ("x86_64", CUDA_13_5_OLDEST, "13.5", 2, 61,
     {("7.5", 580): "sm_75", ("7.5", 570): "no", ("8.0", 590): "no", ("5.0", 590): None}),
    ("x86_64", CUDA_13_5_ALL_MAJOR, "13.5", 14, 61,
     {("8.6", 580): "sm_80", ("12.0", 590): "sm_120", ("12.0", 570): "no",
      ("7.0", 580): "no"}),
    ("x86_64", CUDA_13_0_OLDEST, "13.0", 14, 61,
     {("8.0", 580): "PTX", ("12.0", 590): "PTX", ("8.0", 570): "no"}),
    ("x86_64", CUDA_12_4_ALL_MAJOR, "12.4", 61, 61,
     {("5.2", 525): "sm_50", ("7.5", 525): "sm_70", ("8.9", 535): "sm_80", ("9.0", 525): "sm_90",
      ("10.0", 570): "PTX", ("10.0", 550): None, ("6.1", 590): None}),
    ("x86_64", CUDA_11_8_ALL_MAJOR, "11.8", 61, 61, {("12.0", 570): "PTX"}),
    ("aarch64", CUDA_12_4_ALL_MAJOR, "12.4", 36, 36, {("7.5", 590): "sm_70"}),
    # Debian 13's package as it was: the PTX of ISA 8.4 wants driver 550.
    ("x86_64", CUDA_12_4_OLDEST, "12.4", 45, 61,
     {("5.2", 535): "sm_50", ("6.0", 535): "no", ("6.0", 550): "PTX"}),
    # Machine code runs on its major's later minors alone.
    ("x86_64", "sm_86", "12.4", 12, 61,
     {("8.0", 550): "no", ("8.9", 550): "sm_86", ("9.0", 550): "no"}),
    # Of two PTX, the one that the driver compiles serves.
    ("x86_64", "compute_50:8.0 compute_75:9.0", "12.0", 61, 61,
     {("8.0", 525): "PTX", ("5.0", 570): "PTX"}),
]


def derived(platform, device_code, runtime):
    rules = kernel_reach.read_rules(os.path.join(HERE, "nvidia_rules.txt"))
    code = kernel_reach.parse_device_code(device_code)
    runtime = kernel_reach.runtime_of(code, rules, runtime)
    rows = kernel_reach.derive(rules, code, runtime, platform)
    branches = [driver["branch"] for driver in rules["driver"]]
    return {(kernel_reach.shown(capability), branch): cell
            for capability, _, cells in rows for branch, cell in zip(branches, cells)}


def check(*arguments):
    return subprocess.run([sys.executable, CHECK, *arguments], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, universal_newlines=True)


class Cells(unittest.TestCase):
    def test_rows(self):
        for platform, device_code, runtime, running, count, cells in ROWS:
            with self.subTest(platform=platform, device_code=device_code):
                verdicts = derived(platform, device_code, runtime)
                real = [cell for cell in verdicts.values() if cell is not None]
                self.assertEqual(len(real), count)
                self.assertEqual(sum(cell != "no" for cell in real), running)
                for cell, verdict in cells.items():
                    self.assertEqual(verdicts[cell], verdict, cell)

    def test_a_runtime_too_new_for_a_driver_runs_nothing_there(self):
        verdicts = derived("x86_64", CUDA_12_4_ALL_MAJOR, "13.0")
        self.assertEqual({verdicts[(gpu, 570)] for gpu in ("5.0", "8.0", "12.0")}, {"no"})
        self.assertEqual(verdicts[("8.0", 580)], "sm_80")

    def test_the_runtime_defaults_to_the_cuda_version_of_the_ptx(self):
        output = check("--device-code", CUDA_12_4_ALL_MAJOR)
        self.assertEqual(output.returncode, 0, output.stderr)
        self.assertIn("the CUDA 12.4 runtime, which takes driver 525.60.13 or later", output.stdout)

    def test_words_it_cannot_judge_are_refused(self):
        for words in ("sm_90a", "compute_90", "sm_90:8.4", "gfx90a"):
            with self.subTest(words=words):
                output = check("--device-code", words, "--runtime", "12.4")
                self.assertEqual(output.returncode, 1)
                self.assertIn("kernel_reach.py: ", output.stderr)


class Programs(unittest.TestCase):
    def test_a_program_for_another_cpu_than_the_platform_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            program = os.path.join(folder, "gpurand")
            with open(program, "wb") as elf:
                # A little-endian 64-bit ELF header for AArch64 (e_machine 183).
                elf.write(b"\x7fELF\x02\x01\x01" + bytes(9) + (2).to_bytes(2, "little")
                          + (183).to_bytes(2, "little") + bytes(44))
            output = check("--platform", "x86_64", "--cuobjdump", "/nonexistent", program)
        self.assertEqual(output.returncode, 1)
        self.assertIn("is built for aarch64, not x86_64", output.stderr)


class DocsBlocks(unittest.TestCase):
    def setUp(self):
        output = check("--device-code", CUDA_12_4_ALL_MAJOR)
        self.summary, self.table = output.stdout.split("\n\n", 1)
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def document(self, text):
        path = os.path.join(self.folder.name, "page.md")
        with open(path, "w", encoding="utf-8") as page:
            page.write(text)
        return path

    def block(self, platform, part, body):
        return "<!-- kernel-reach %s %s -->\n%s\n<!-- end kernel-reach -->\n" % (platform, part,
                                                                                  body)

    def test_blocks_that_say_what_it_derives_pass(self):
        page = self.document("# Reach\n\n" + self.block("x86_64", "summary", self.summary) +
                             "\nprose\n\n" + self.block("x86_64", "table", self.table) +
                             self.block("aarch64", "summary", "anything else"))
        output = check("--device-code", CUDA_12_4_ALL_MAJOR, "--docs", page)
        self.assertEqual(output.returncode, 0, output.stderr)

    def test_a_block_that_differs_fails_and_shows_how(self):
        wrong = self.table.replace("| 9.0 Hopper | sm_90", "| 9.0 Hopper | PTX", 1)
        self.assertNotEqual(wrong, self.table)
        page = self.document(self.block("x86_64", "table", wrong))
        output = check("--device-code", CUDA_12_4_ALL_MAJOR, "--docs", page)
        self.assertEqual(output.returncode, 1)
        self.assertIn("its x86_64 table block is not what the device code gives", output.stderr)
        self.assertIn("-| 9.0 Hopper | PTX", output.stderr)
        self.assertIn("+| 9.0 Hopper | sm_90", output.stderr)

    def test_a_document_without_the_platforms_block_fails(self):
        page = self.document(self.block("aarch64", "summary", self.summary))
        output = check("--device-code", CUDA_12_4_ALL_MAJOR, "--docs", page)
        self.assertEqual(output.returncode, 1)
        self.assertIn("no kernel-reach block for x86_64", output.stderr)


class ProjectDocs(unittest.TestCase):
    """README and docs/cuda.md state the release wheels' reach: the x86-64 and aarch64
    wheels' device code, CUDA 12.4's all-major."""

    def test_they_say_what_the_rules_give(self):
        docs = [os.path.join(SOURCE, "README.md"), os.path.join(SOURCE, "docs", "cuda.md")]
        for platform in ("x86_64", "aarch64"):
            with self.subTest(platform=platform):
                arguments = ["--device-code", CUDA_12_4_ALL_MAJOR, "--platform", platform]
                for doc in docs:
                    arguments += ["--docs", doc]
                output = check(*arguments)
                self.assertEqual(output.returncode, 0, output.stderr)


if __name__ == "__main__":
    unittest.main()
