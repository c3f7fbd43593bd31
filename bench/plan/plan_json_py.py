#!/usr/bin/env python3
"""Plan JSON save and load beside Python's json module (C accelerated) on the same documents.

Runs bench_plan_json from the benchmark build, which leaves the generated plan files in a
temporary folder, then encodes and decodes the same files with json and prints each figure
beside its target and the ratio to Python.
"""

import json
import os
import subprocess
import sys
import tempfile
import time

TARGETS = {  # (save ms, load ms)
    "duzy": (16.0, 30.0),
    "skrajny": (150.0, 150.0),
}


def best_of(fn, runs=5):
    best = float("inf")
    for _ in range(runs):
        t = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t)
    return best * 1000.0


def main():
    build = os.environ.get("KELVARO_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-bench"))
    program = os.path.join(build, "bench", "bench_plan_json")
    if not os.path.exists(program):
        print("brak", program, "- uruchom scripts/bench")
        return 1
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, KELVARO_PLAN_BENCH_DIR=out)
        run = subprocess.run([program, "--benchmark_format=json", "--benchmark_filter=Zapis|Otwarcie"],
                             env=env, capture_output=True, text=True, check=True)
        results = {b["name"]: b["real_time"] for b in json.loads(run.stdout)["benchmarks"]}
        print(f"{'plan':<9}{'krok':<9}{'Kelvaro ms':>11}{'cel ms':>9}{'Python ms':>11}{'Kelvaro/Python':>16}")
        for name, (save_target, load_target) in TARGETS.items():
            with open(os.path.join(out, name + ".json"), "rb") as f:
                raw = f.read()
            doc = json.loads(raw)
            py_load = best_of(lambda: json.loads(raw))
            py_save = best_of(lambda: json.dumps(doc, separators=(",", ":"), ensure_ascii=False).encode("utf-8"))
            ours_save = results[f"BM_ZapisPlanu/{name}"]
            ours_load = results[f"BM_OtwarciePlanu/{name}"]
            for step, ours, target, py in (("zapis", ours_save, save_target, py_save),
                                           ("odczyt", ours_load, load_target, py_load)):
                verdict = "OK" if ours < target else "PONAD CEL"
                print(f"{name:<9}{step:<9}{ours:>11.2f}{target:>9.0f}{py:>11.2f}{ours / py:>16.2f}  {verdict}"
                      f"  ({len(raw) / 1e6:.1f} MB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
