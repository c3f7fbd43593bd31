#!/usr/bin/env python3
"""Plan JSON save and load beside Python's json module (C accelerated) on the same documents.

Runs bench_plan_json from the benchmark build, which leaves the generated plan files in a
temporary folder, then encodes and decodes the same files with json and prints each figure,
wall clock and processor time, beside its target and the ratio to Python. Each side gives the
best of five runs. The target is judged on processor time: a busy machine stretches the wall
clock of both sides alike. The save is the one after an edit of a plan open on screen (one
stroke changed since the previous save); the save of a plan with nothing kept from earlier
saves (one not open on screen), written whole, is shown beside it.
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
    """Best wall and best processor time of a few runs, in milliseconds."""
    wall = cpu = float("inf")
    for _ in range(runs):
        w, c = time.perf_counter(), time.process_time()
        fn()
        wall = min(wall, time.perf_counter() - w)
        cpu = min(cpu, time.process_time() - c)
    return wall * 1000.0, cpu * 1000.0


def main():
    build = os.environ.get("KELVARO_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-bench"))
    program = os.path.join(build, "bench", "bench_plan_json")
    if not os.path.exists(program):
        print("brak", program, "- uruchom scripts/bench")
        return 1
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, KELVARO_PLAN_BENCH_DIR=out)
        run = subprocess.run([program, "--benchmark_format=json", "--benchmark_filter=Zapis|Otwarcie",
                              "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                             env=env, capture_output=True, text=True, check=True)
        results = {b["run_name"]: (b["real_time"], b["cpu_time"]) for b in json.loads(run.stdout)["benchmarks"]
                   if b.get("aggregate_name") == "min"}
        print(f"{'plan':<9}{'krok':<12}{'cel ms':>8}{'Kelvaro ms':>20}{'Python ms':>20}{'Kelvaro/Python':>16}")
        print(f"{'':<29}{'ściana / procesor':>20}{'ściana / procesor':>20}{'procesor':>16}")
        for name, (save_target, load_target) in TARGETS.items():
            with open(os.path.join(out, name + ".json"), "rb") as f:
                raw = f.read()
            doc = json.loads(raw)
            py_load = best_of(lambda: json.loads(raw))
            py_save = best_of(lambda: json.dumps(doc, separators=(",", ":"), ensure_ascii=False).encode("utf-8"))
            for step, ours, target, py in (("zapis", results[f"BM_ZapisPlanu/{name}"], save_target, py_save),
                                           ("zapis cały", results[f"BM_ZapisCalegoPlanu/{name}"], save_target,
                                            py_save),
                                           ("odczyt", results[f"BM_OtwarciePlanu/{name}"], load_target, py_load)):
                verdict = "OK" if ours[1] < target else "PONAD CEL"
                print(f"{name:<9}{step:<12}{target:>8.0f}{ours[0]:>11.1f} / {ours[1]:>6.1f}{py[0]:>11.1f} / {py[1]:>6.1f}"
                      f"{ours[1] / py[1]:>16.2f}  {verdict}  ({len(raw) / 1e6:.1f} MB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
