#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Which GPUs and drivers run a shipped program's kernel.

Reads the program's device code with cuobjdump (the architectures of its machine code, each
PTX's architecture and ISA, the CUDA version that built it) and derives, from the table of
NVIDIA's rules beside this script (nvidia_rules.txt), for every GPU generation of a platform
and every driver branch that supports it, whether the kernel runs there. The text it prints
is what the docs show between their kernel-reach markers; --docs fails where a document's
block differs from it, and --ptxas-dir confirms the PTX verdicts with the ptxas of each
driver's CUDA version, which refuses an ISA newer than its own as the driver does.
"""
import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
BLOCK = re.compile(r"<!-- kernel-reach (\S+) (summary|table) -->\n(.*?)<!-- end kernel-reach -->",
                   re.S)


class Failure(Exception):
    """What the check cannot read or judge: it ends with status 1 and the reason."""


def version(text):
    if not re.fullmatch(r"[0-9]+(\.[0-9]+)*", text):
        raise Failure("not a version: " + text)
    return tuple(int(part) for part in text.split("."))


def shown(number):
    return ".".join(str(part) for part in number)


def architecture(word):
    """sm_86 or compute_86 as (8, 6); suffixed, architecture-specific code is not in the rules."""
    match = re.fullmatch(r"(?:sm|compute)_([0-9]+)([0-9])", word)
    if not match:
        raise Failure(word + ": not an architecture that the rules judge")
    return (int(match.group(1)), int(match.group(2)))


def sm(arch):
    return "sm_%d%d" % arch


def read_rules(path):
    rules = {"gpu": [], "platform": {}, "cuda": {}, "driver": [], "runtime": {}}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            kind = words[0]
            try:
                if kind == "gpu":
                    rules["gpu"].append((version(words[1]), words[2]))
                elif kind == "platform":
                    rules["platform"][words[1]] = {"shown": words[2], "oldest": version(words[3]),
                                                   "why": " ".join(words[4:])}
                elif kind == "cuda":
                    rules["cuda"][version(words[1])] = version(words[2])
                elif kind == "driver":
                    rules["driver"].append({"branch": int(words[1]), "cuda": version(words[2]),
                                            "oldest": version(words[3]),
                                            "newest": version(words[4])})
                elif kind == "runtime":
                    rules["runtime"][int(words[1])] = words[2]
                else:
                    raise Failure("unknown record " + kind)
            except (IndexError, ValueError, Failure) as fault:
                raise Failure("%s:%d: %s" % (path, number, fault)) from None
    for driver in rules["driver"]:
        if driver["cuda"] not in rules["cuda"]:
            raise Failure("%s: driver %d's CUDA %s has no PTX ISA"
                          % (path, driver["branch"], shown(driver["cuda"])))
        driver["isa"] = rules["cuda"][driver["cuda"]]
    return rules


def cuda_of_toolkit_field(text):
    """cuobjdump writes a cubin's toolkit as 13.0, or, before CUDA 12, as 118."""
    if "." in text:
        return version(text)
    return (int(text[:-1]), int(text[-1]))


def run_tool(command, **options):
    try:
        return subprocess.run(command, stdout=subprocess.PIPE, universal_newlines=True,
                              **options)
    except OSError as fault:
        raise Failure("%s: %s" % (command[0], fault.strerror)) from None


def run_cuobjdump(cuobjdump, *arguments):
    done = run_tool([cuobjdump, *arguments], stderr=subprocess.PIPE)
    if done.returncode != 0 and "does not contain device code" not in done.stderr:
        raise Failure("%s %s: %s" % (cuobjdump, " ".join(arguments), done.stderr.strip()))
    return done.stdout


ELF_MACHINES = {62: "x86_64", 183: "aarch64"}


def platform_of(program):
    """The CPU that the program is built for, from its ELF header's e_machine."""
    with open(program, "rb") as elf:
        header = elf.read(20)
    if header[:4] != b"\x7fELF":
        raise Failure(program + " is not an ELF program")
    machine = int.from_bytes(header[18:20], "little" if header[5] == 1 else "big")
    if machine not in ELF_MACHINES:
        raise Failure("%s is built for a CPU of ELF machine %d, which the rules do not know"
                      % (program, machine))
    return ELF_MACHINES[machine]


def read_device_code(program, cuobjdump, ptx_folder):
    """The program's device code; its PTX texts are extracted into ptx_folder."""
    program = os.path.abspath(program)
    if os.sep in cuobjdump:
        cuobjdump = os.path.abspath(cuobjdump)
    machine = sorted({architecture(name) for name in
                      re.findall(r"\.(sm_[0-9]+[a-z]?)\.cubin$",
                                 run_cuobjdump(cuobjdump, "--list-elf", program), re.M)})
    toolkits = {cuda_of_toolkit_field(field) for field in
                re.findall(r"toolkit=([0-9.]+)", run_cuobjdump(cuobjdump, "-elf", program))}
    run_tool([cuobjdump, "-xptx", "all", program], cwd=ptx_folder, stderr=subprocess.DEVNULL)
    ptx = {}
    for name in sorted(os.listdir(ptx_folder)):
        with open(os.path.join(ptx_folder, name), encoding="utf-8", errors="replace") as text:
            head = text.read(4096)
        isa = re.search(r"^\.version ([0-9.]+)", head, re.M)
        target = re.search(r"^\.target (sm_[0-9]+[a-z]?)", head, re.M)
        if not isa or not target:
            raise Failure("%s: PTX %s without .version or .target" % (program, name))
        ptx[(architecture(target.group(1)), version(isa.group(1)))] = os.path.join(ptx_folder,
                                                                                 name)
    if not machine and not ptx:
        raise Failure(program + " holds no device code")
    if len(toolkits) > 1:
        raise Failure("%s: machine code of several toolkits, %s"
                      % (program, ", ".join(shown(t) for t in sorted(toolkits))))
    return {"machine": machine, "ptx": ptx, "toolkit": toolkits.pop() if toolkits else None}


def parse_device_code(description):
    """sm_XY for machine code, compute_XY:ISA for PTX of that ISA: a build's device code as
    words, for the docs and the tests of the derivation."""
    machine, ptx = set(), {}
    for word in description.split():
        arch, _, isa = word.partition(":")
        if word.startswith("sm_") and not isa:
            machine.add(architecture(arch))
        elif word.startswith("compute_") and isa:
            ptx[(architecture(arch), version(isa))] = None
        else:
            raise Failure("device code: %s is neither sm_XY nor compute_XY:ISA" % word)
    return {"machine": sorted(machine), "ptx": ptx, "toolkit": None}


def runtime_of(code, rules, stated):
    """The CUDA version of the program's runtime: as stated, else that of its device code.
    nvcc and the runtime that a build links come from one toolkit, and of the runtime's
    version only the major decides which drivers take it."""
    if stated:
        return version(stated)
    if code["toolkit"]:
        return code["toolkit"]
    by_isa = {isa: cuda for cuda, isa in rules["cuda"].items()}
    isas = {isa for _, isa in code["ptx"]}
    if len(isas) == 1 and next(iter(isas)) in by_isa:
        return by_isa[next(iter(isas))]
    raise Failure("the runtime's CUDA version is not in the device code: give --runtime")


def derive(rules, code, runtime, platform):
    """Each cell's verdict: the machine code that runs (sm_XY), the PTX that the driver
    compiles (PTX), no, or None where the driver does not support the GPU."""
    if runtime[0] not in rules["runtime"]:
        raise Failure("no rule for the drivers that a CUDA %s runtime takes" % shown(runtime))
    oldest_branch = version(rules["runtime"][runtime[0]])[0]
    oldest_gpu = rules["platform"][platform]["oldest"]
    rows = []
    for capability, generation in rules["gpu"]:
        if capability < oldest_gpu:
            continue
        cells = []
        for driver in rules["driver"]:
            if not driver["oldest"] <= capability <= driver["newest"]:
                cells.append(None)
                continue
            runs = [arch for arch in code["machine"]
                    if arch[0] == capability[0] and arch[1] <= capability[1]]
            compiled = [arch for arch, isa in code["ptx"]
                        if arch <= capability and isa <= driver["isa"]]
            if driver["branch"] < oldest_branch:
                cells.append("no")
            elif runs:
                cells.append(sm(max(runs)))
            elif compiled:
                cells.append("PTX")
            else:
                cells.append("no")
        rows.append((capability, generation, cells))
    return rows


def listed(words):
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " and " + words[-1]


def summary(rules, code, runtime, platform, rows):
    machine = [sm(arch) for arch in code["machine"]]
    ptx = ["compute_%d%d of ISA %s" % (arch + (shown(isa),)) for arch, isa in sorted(code["ptx"])]
    found = []
    if machine:
        found.append("machine code " + listed(machine))
    if ptx:
        found.append("PTX " + listed(ptx))
    oldest_driver = rules["runtime"][runtime[0]]
    cells = [cell for _, _, row in rows for cell in row if cell is not None]
    running = sum(cell != "no" for cell in cells)
    place = rules["platform"][platform]
    return ("Device code: %s; the CUDA %s runtime, which takes driver %s or later.\n"
            "On %s the kernel runs in %d of the %d cells (each a GPU generation with a driver "
            "branch that supports it), for GPUs of compute capability %s and later: %s.\n"
            % ("; ".join(found) or "none", shown(runtime), oldest_driver,
               place["shown"], running, len(cells), shown(place["oldest"]), place["why"]))


def table(rules, rows):
    heads = ["compute capability"] + ["%d (CUDA %s)" % (driver["branch"], shown(driver["cuda"]))
                                      for driver in rules["driver"]]
    lines = ["| " + " | ".join(heads) + " |", "|" + "---|" * len(heads)]
    for capability, generation, cells in rows:
        words = [cell if cell is not None else "–" for cell in cells]
        lines.append("| %s %s | %s |" % (shown(capability), generation, " | ".join(words)))
    lines.append("")
    lines.append("sm_XY: its machine code runs; PTX: the driver compiles the PTX; no: the kernel "
                 "does not run; –: the driver does not support the GPU.")
    return "\n".join(lines) + "\n"


def check_docs(paths, platform, parts):
    """Every kernel-reach block of the platform must hold what the check derives, and each
    document at least one."""
    differences = []
    for path in paths:
        with open(path, encoding="utf-8") as document:
            text = document.read()
        blocks = [(part, body) for name, part, body in BLOCK.findall(text) if name == platform]
        if not blocks:
            differences.append("%s: no kernel-reach block for %s\n" % (path, platform))
        for part, body in blocks:
            if body.strip("\n") != parts[part].strip("\n"):
                differences.append("%s: its %s %s block is not what the device code gives:\n"
                                   % (path, platform, part))
                differences.extend(difflib.unified_diff(
                    body.strip("\n").splitlines(True), parts[part].strip("\n").splitlines(True),
                    "in " + path, "derived", n=0))
                differences.append("\n")
    return differences


def ptxas_verdict(ptxas, ptx_file, capability, cubin):
    """True where ptxas compiles the PTX for the GPU, False where it refuses the PTX, None
    where it no longer builds for that GPU at all."""
    done = run_tool([ptxas, "-arch=" + sm(capability), "-o", cubin, ptx_file],
                    stderr=subprocess.STDOUT)
    if done.returncode == 0:
        return True
    if "is not defined for option 'gpu-name'" in done.stdout:
        return None
    if "Unsupported .version" in done.stdout:
        return False
    raise Failure("%s -arch=%s %s: %s" % (ptxas, sm(capability), ptx_file, done.stdout.strip()))


def confirm_with_ptxas(rules, code, rows, folder):
    """Each driver's PTX verdicts as its CUDA version's ptxas gives them: the lines to print
    and the disagreements."""
    if not code["ptx"] or None in code["ptx"].values():
        raise Failure("--ptxas-dir needs a program's PTX")
    jobs = []
    for column, driver in enumerate(rules["driver"]):
        cuda = shown(driver["cuda"])
        ptxas = os.path.join(folder, cuda, "ptxas")
        if not os.access(ptxas, os.X_OK):
            raise Failure("no ptxas of CUDA %s in %s (.ci/install_ptxas installs them)"
                          % (cuda, folder))
        own = run_tool([ptxas, "--version"]).stdout
        if "release %s," % cuda not in own:
            raise Failure("%s is not CUDA %s's" % (ptxas, cuda))
        for capability, _, cells in rows:
            if cells[column] is None:
                continue
            usable = [(arch, isa) for arch, isa in code["ptx"] if arch <= capability]
            if not usable:
                continue
            fitting = [entry for entry in usable if entry[1] <= driver["isa"]]
            chosen = max(fitting or usable)
            jobs.append((column, capability, bool(fitting), ptxas, code["ptx"][chosen]))
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(8) as pool:
        verdicts = list(pool.map(
            lambda numbered: ptxas_verdict(numbered[1][3], numbered[1][4], numbered[1][1],
                                           os.path.join(scratch, "%d.cubin" % numbered[0])),
            enumerate(jobs)))
    lines, disagreements = [], []
    for column, driver in enumerate(rules["driver"]):
        mine = [(job, verdict) for job, verdict in zip(jobs, verdicts) if job[0] == column]
        judged = [(job, verdict) for job, verdict in mine if verdict is not None]
        compiled = sum(verdict for _, verdict in judged)
        agreed = all(verdict == job[2] for job, verdict in judged)
        line = "ptxas %s (driver %d): " % (shown(driver["cuda"]), driver["branch"])
        if mine:
            line += "compiles the PTX for %d of %d GPUs, %s" % (
                compiled, len(judged), "as the table says" if agreed else "NOT as the table says")
        else:
            line += "none of its GPUs is as new as an architecture of the PTX"
        unbuilt = [shown(job[1]) for job, verdict in mine if verdict is None]
        if unbuilt:
            line += "; it no longer builds for %s, which stay unconfirmed" % listed(unbuilt)
        lines.append(line)
        for job, verdict in judged:
            if verdict != job[2]:
                disagreements.append("ptxas %s %s the PTX for %s, where the table says driver "
                                     "%d %s it" % (shown(driver["cuda"]),
                                                   "compiles" if verdict else "refuses",
                                                   shown(job[1]), driver["branch"],
                                                   "compiles" if job[2] else "refuses"))
    return "\n".join(lines) + "\n", disagreements


def arguments():
    parser = argparse.ArgumentParser(
        description="Derives which GPUs and drivers run a program's kernel from its device "
                    "code and the table of NVIDIA's rules (nvidia_rules.txt), and prints it as "
                    "the docs show it.")
    parser.add_argument("program", nargs="?", help="the shipped gpurand to read")
    parser.add_argument("--device-code", metavar="WORDS",
                        help="a description instead of a program: sm_XY for machine code, "
                             "compute_XY:ISA for PTX (with --runtime)")
    parser.add_argument("--platform", metavar="CPU",
                        help="the CPU whose GPUs count, x86_64 or aarch64: the program's, which "
                             "it must then be built for (with --device-code, x86_64 unless given)")
    parser.add_argument("--cuobjdump", default="cuobjdump",
                        help="the cuobjdump that reads the program (default: on PATH)")
    parser.add_argument("--runtime", metavar="X.Y",
                        help="the CUDA version of the program's runtime (default: that of its "
                             "device code)")
    parser.add_argument("--ptxas-dir", metavar="DIR",
                        help="confirms the PTX verdicts with DIR/X.Y/ptxas of each driver's "
                             "CUDA version (.ci/install_ptxas)")
    parser.add_argument("--docs", metavar="FILE", action="append", default=[],
                        help="fails where a kernel-reach block of FILE for the platform differs "
                             "from the derived text (repeatable)")
    parser.add_argument("--rules", default=os.path.join(HERE, "nvidia_rules.txt"),
                        help=argparse.SUPPRESS)
    options = parser.parse_args()
    if (options.program is None) == (options.device_code is None):
        parser.error("give one of PROGRAM and --device-code")
    return options


def main():
    options = arguments()
    try:
        rules = read_rules(options.rules)
        with tempfile.TemporaryDirectory() as ptx_folder:
            if options.platform not in (None, *rules["platform"]):
                raise Failure("no platform %s in the rules" % options.platform)
            platform = options.platform or "x86_64"
            if options.program:
                if not os.path.isfile(options.program):
                    raise Failure("no program " + options.program)
                platform = platform_of(options.program)
                if options.platform not in (None, platform):
                    raise Failure("%s is built for %s, not %s"
                                  % (options.program, platform, options.platform))
                code = read_device_code(options.program, options.cuobjdump, ptx_folder)
            else:
                code = parse_device_code(options.device_code)
            runtime = runtime_of(code, rules, options.runtime)
            rows = derive(rules, code, runtime, platform)
            parts = {"summary": summary(rules, code, runtime, platform, rows),
                     "table": table(rules, rows)}
            sys.stdout.write(parts["summary"] + "\n" + parts["table"])
            faults = check_docs(options.docs, platform, parts)
            if options.ptxas_dir:
                lines, disagreements = confirm_with_ptxas(rules, code, rows, options.ptxas_dir)
                sys.stdout.write("\n" + lines)
                faults.extend(line + "\n" for line in disagreements)
    except Failure as failure:
        sys.stderr.write("kernel_reach.py: %s\n" % failure)
        return 1
    if faults:
        sys.stderr.write("".join(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
