# SPDX-License-Identifier: MIT
"""Tests gpurand's numbers against numpy's default generator and draws both histograms."""

import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from scipy import stats  # noqa: E402

THREADS = 1024
BINS = 100


def gpurand_sample(program: str, runs: int) -> np.ndarray:
    """One row per run, as printed: LOCPATH without the Russian locale gives a decimal point."""
    rows = []
    for _ in range(runs):
        printed = subprocess.run(
            [program, "-b", "1", "-t", str(THREADS)],
            env={"LOCPATH": "/nonexistent"},
            check=True,
            capture_output=True,
            text=True,
        ).stdout
        rows.append(np.array(printed.split("\n"), dtype=float))
    return np.vstack(rows)


def reference_sample(runs: int) -> np.ndarray:
    """numpy's PCG64, seeded from the operating system, rounded to "%f"'s six digits."""
    return printed(np.random.default_rng().random((runs, THREADS)))


def xorwow_uniform(helper: str, seeds: np.ndarray) -> np.ndarray:
    """curand_init(seed, 0, 0) and one curand_uniform_double for each seed, computed by the
    emulated device's own generator (bench/xorwow_uniform.cpp)."""
    computed = subprocess.run(
        [helper], input=seeds.astype(np.uint64).tobytes(), check=True, capture_output=True
    ).stdout
    return np.frombuffer(computed, dtype=np.float64).reshape(seeds.shape)


def printed(values: np.ndarray) -> np.ndarray:
    """What "%f" leaves of each value: six digits after the point."""
    return np.round(values, 6)


def seeded_xorwow_sample(helper: str, runs: int, consecutive: bool) -> np.ndarray:
    """gpurand's generator under two seedings: every thread's seed drawn at random, or each
    run's seeds consecutive from a random start (what threads that read one counter get)."""
    rng = np.random.default_rng()
    if consecutive:
        starts = rng.integers(0, 2**32, size=(runs, 1), dtype=np.uint64)
        seeds = starts + np.arange(THREADS, dtype=np.uint64)
    else:
        seeds = rng.integers(0, 2**63, size=(runs, THREADS), dtype=np.uint64)
    return printed(xorwow_uniform(helper, seeds))


def measure(sample: np.ndarray) -> dict:
    flat = sample.ravel()
    counts, _ = np.histogram(flat, bins=BINS, range=(0.0, 1.0))
    chi2 = stats.chisquare(counts)
    ks = stats.kstest(flat, "uniform")
    neighbours = np.corrcoef(sample[:, :-1].ravel(), sample[:, 1:].ravel())[0, 1]
    repeated_overall = 1.0 - np.unique(flat).size / flat.size
    repeated_in_runs = np.mean([1.0 - np.unique(row).size / row.size for row in sample])
    return {
        "values": flat.size,
        "mean": flat.mean(),
        "chi-square (99 d.f.)": chi2.statistic,
        "chi-square p": chi2.pvalue,
        "Kolmogorov-Smirnov D": ks.statistic,
        "Kolmogorov-Smirnov p": ks.pvalue,
        "neighbour correlation": neighbours,
        "repeated, whole sample": repeated_overall,
        "repeated, within a run": repeated_in_runs,
        "counts": counts,
    }


def main() -> None:
    program, helper, runs, picture = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    # Two of the values that the tests take from cuRAND's own header.
    check = xorwow_uniform(helper, np.array([0, 0xFFFFFFFF80000000], dtype=np.uint64))
    assert check.view(np.uint64).tolist() == [0x3FDC0F9421BE076D, 0x3FC14EE8E57A07F6], check
    ours = measure(gpurand_sample(program, runs))
    theirs = measure(reference_sample(runs))
    samples = {
        "gpurand (emulated device)": ours,
        "numpy default_rng": theirs,
        "XORWOW, random seeds": measure(seeded_xorwow_sample(helper, runs, consecutive=False)),
        "XORWOW, consecutive seeds": measure(seeded_xorwow_sample(helper, runs, consecutive=True)),
    }

    print("| measure | " + " | ".join(samples) + " |")
    print("|---" * (len(samples) + 1) + "|")
    for key in ours:
        if key == "counts":
            continue
        cells = [f"{m[key]}" if key == "values" else f"{m[key]:.4g}" for m in samples.values()]
        print(f"| {key} | " + " | ".join(cells) + " |")

    edges = np.linspace(0.0, 1.0, BINS + 1)
    expected = ours["values"] / BINS
    figure, axes = plt.subplots(figsize=(10, 4.5))
    axes.stairs(ours["counts"], edges, label="gpurand (emulated device)", linewidth=1.4)
    axes.stairs(theirs["counts"], edges, label="numpy default_rng", linewidth=1.0)
    axes.axhline(expected, color="grey", linestyle=":", label="expected per bin")
    axes.set_xlabel("value")
    axes.set_ylabel(f"count in {BINS} bins")
    axes.set_title(f"{runs} runs of {THREADS} values each")
    axes.legend(loc="lower center")
    figure.tight_layout()
    figure.savefig(picture, dpi=100)
    print(f"\nhistograms: {picture}")


if __name__ == "__main__":
    main()
