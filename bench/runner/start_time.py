#!/usr/bin/env python3
"""Program start to the first picture of its window, warm: median of 10 runs under Xvfb.

Usage: start_time.py [PROGRAM]   (default $KELVARO_BUILD/bin/Kelvaro, else build-bench/bin/Kelvaro).
Target: under 400 ms.
Runs itself again inside xvfb-run when no display is there.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 10
TARGET_MS = 400.0


def one_run(program, env):
    start = time.time() * 1000.0
    out = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60)
    for line in out.stdout.splitlines():
        if line.startswith("pierwszy obraz: "):
            return float(line.split(": ", 1)[1]) - start
    raise RuntimeError("brak pierwszego obrazu (kod %d): %s" % (out.returncode, out.stderr.strip()[-500:]))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.environ.get("KELVARO_BUILD") or os.path.join(root, "build-bench")
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(build, "bin", "Kelvaro"))
    if not os.path.exists(program):
        sys.exit("start_time: nie ma programu %s" % program)
    if not os.environ.get("DISPLAY") and not os.environ.get("KELVARO_UNDER_XVFB"):
        env = dict(os.environ, KELVARO_UNDER_XVFB="1")
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", sys.executable, os.path.abspath(__file__), program]
        sys.exit(subprocess.call(cmd, env=env))

    local = tempfile.mkdtemp(prefix="kelvaro-start-")
    try:
        env = dict(os.environ, KELVARO_START_PROBE="1", LOCALAPPDATA=local)
        env.pop("QT_QPA_PLATFORM", None)
        one_run(program, env)  # warm-up: file cache and font cache
        times = [one_run(program, env) for _ in range(RUNS)]
    finally:
        shutil.rmtree(local, ignore_errors=True)
    median = statistics.median(times)
    print("runner start do pierwszego obrazu: mediana %.1f ms z %d (min %.1f, max %.1f), cel < %.0f ms: %s"
          % (median, RUNS, min(times), max(times), TARGET_MS, "OK" if median < TARGET_MS else "ZA WOLNO"))


if __name__ == "__main__":
    main()
