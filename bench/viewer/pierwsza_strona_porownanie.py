#!/usr/bin/env python3
"""First page at fit-width: the program's open probe beside pdftoppm and mutool at the same resolution.

Usage: pierwsza_strona_porownanie.py [PDF ...]
Without arguments: the benchmark build's heavy plan, a nearly empty A0 page made here, and the corpus
plans of ../shared/corpus/pdf when that folder exists.

Kelvaro: $KELVARO_BUILD/bin/Kelvaro (default build-bench) with KELVARO_OPEN_PROBE=<plan> on the offscreen
platform with one 1920 x 1080 screen, so that the window takes its designed 1440 x 900. Its time runs from
the start of the process to the line "pierwsza strona:" on its output (the first page sharp at the width
fit in the window); the probe's own figure (since the system started the process) is shown beside it.
The peers draw page 1 at the resolution the probe reports, as raw PPM (no PNG encoding):
pdftoppm -r DPI -f 1 -l 1 and mutool draw -r DPI, each timed from its start to its exit.

Cold and warm: every probe run is a fresh process, so every run is a first open in its process. "Cold"
is the first run of each program on each file in this call (nothing of it run before in this call);
the operating system's file cache cannot be emptied without root, so a file read just before may
still be in it. "Warm" is the median of 5 runs taken in turn (Kelvaro, pdftoppm, mutool, ...) after
that. Ratios are ratios of the medians.

KELVARO_BUILD_PRZED=<another build folder> adds that build's program to the turns (column "przed"),
for a change measured before and after in the same run.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 5
CORPUS = [
    "perf_elemental_quinta_monroy_arch_622k_paths.pdf",
    "map_usfs_arcgis_36_layers.pdf",
    "struct_linearized_objstm_206pages.pdf",
    "cad_autocad2015_high_holborn_letting_plans.pdf",
    "cadx_autocad2017_mac_quartz_A101.pdf",
    "cadx_autocad_plot_then_illustrator_A101.pdf",
]
SCREEN = ('{"windowFrameMargins": false, "screens": [{"name": "ekran", "x": 0, "y": 0, "width": 1920, '
          '"height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}')


def empty_a0(path):
    """One A0 page (2384 x 3370 pt) holding a single short line: the fixed cost of an open."""
    content = b"0.5 w 100 100 m 200 200 l S\n"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2384 3370] /Contents 4 0 R /Resources << >> >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


class Kelvaro:
    def __init__(self, program, work):
        self.program = program
        screen = os.path.join(work, "ekran.json")
        with open(screen, "w") as f:
            f.write(SCREEN)
        local = os.path.join(work, "lokalne")
        os.makedirs(local, exist_ok=True)
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen:configfile=" + screen, LOCALAPPDATA=local,
                        HOME=work, XDG_RUNTIME_DIR=work)
        self.env.pop("DISPLAY", None)

    def run(self, plan):
        """(ms from start to the line, the probe's own ms, dpi)."""
        env = dict(self.env, KELVARO_OPEN_PROBE=plan)
        start = time.monotonic()
        p = subprocess.Popen([self.program], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        seen = None
        own = dpi = None
        for line in p.stdout:
            if line.startswith("pierwsza strona: ") and seen is None:
                seen = (time.monotonic() - start) * 1000.0
                own = float(line.split(": ", 1)[1])
            elif line.startswith("rozdzielczość: "):
                dpi = float(line.split(": ", 1)[1].split()[0])
        err = p.stderr.read()
        code = p.wait(timeout=120)
        if seen is None or dpi is None or code != 0:
            raise RuntimeError("sonda nie podała pierwszej strony (kod %d): %s" % (code, err.strip()[-400:]))
        return seen, own, dpi


def timed(cmd):
    start = time.monotonic()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    ms = (time.monotonic() - start) * 1000.0
    if r.returncode != 0:
        raise RuntimeError("%s: kod %d: %s" % (cmd[0], r.returncode, r.stderr.decode(errors="replace")[-300:]))
    return ms


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.environ.get("KELVARO_BUILD") or os.path.join(root, "build-bench")
    program = os.path.join(build, "bin", "Kelvaro")
    if not os.path.exists(program):
        sys.exit("pierwsza_strona_porownanie: nie ma programu %s — zbuduj: scripts/bench" % program)
    peers = [t for t in ("pdftoppm", "mutool") if shutil.which(t)]
    missing = {"pdftoppm", "mutool"} - set(peers)
    if missing:
        print("brak %s (poppler-utils, mupdf-tools) — te kolumny pominięte" % ", ".join(sorted(missing)))

    work = tempfile.mkdtemp(prefix="kelvaro-pierwsza-")
    try:
        files = []
        if len(sys.argv) > 1:
            files = [(os.path.basename(a), os.path.abspath(a)) for a in sys.argv[1:]]
        else:
            heavy = os.path.join(build, "bench", "plan_ciezki.pdf")
            if os.path.exists(heavy):
                files.append(("plan_ciezki.pdf (200k odcinków)", heavy))
            else:
                print("brak", heavy, "— cmake --build build-bench --target plan_ciezki")
            a0 = os.path.join(work, "pusty_A0.pdf")
            empty_a0(a0)
            files.append(("pusta strona A0", a0))
            corpus = os.path.join(root, "..", "shared", "corpus", "pdf")
            for name in CORPUS:
                if os.path.exists(os.path.join(corpus, name)):
                    files.append((name, os.path.join(corpus, name)))
        kelvaro = Kelvaro(program, work)
        przed_dir = os.environ.get("KELVARO_BUILD_PRZED")
        przed = Kelvaro(os.path.join(przed_dir, "bin", "Kelvaro"), work) if przed_dir else None
        print("okno 1440 x 900 (offscreen), mediana z %d przebiegów na przemian; obciążenie: %s"
              % (RUNS, open("/proc/loadavg").read().strip()))
        header = "%-50s %6s | %8s %8s %8s | %8s %8s %8s %8s | %6s %6s" % (
            "plik", "dpi", "K zimny", "K ciepły", "sonda", "pdftoppm", "zimny", "mutool", "zimny", "K÷ppm", "K÷mu")
        print(header)
        for label, source in files:
            # The program writes the plan's files beside it: a copy in a folder of its own.
            folder = tempfile.mkdtemp(dir=work)
            plan = os.path.join(folder, "plan.pdf")
            shutil.copyfile(source, plan)
            try:
                k_cold, _, dpi = kelvaro.run(plan)
                out = os.path.join(folder, "strona")
                cmds = {
                    "pdftoppm": ["pdftoppm", "-r", "%.3f" % dpi, "-f", "1", "-l", "1", plan, out],
                    "mutool": ["mutool", "draw", "-q", "-r", "%.3f" % dpi, "-o", out + ".ppm", plan, "1"],
                }
                cold = {t: timed(cmds[t]) for t in peers}
                if przed:
                    przed.run(plan)
                k_times, k_own, times, p_times = [], [], {t: [] for t in peers}, []
                for _ in range(RUNS):
                    if przed:
                        p_times.append(przed.run(plan)[0])
                    seen, own, _ = kelvaro.run(plan)
                    k_times.append(seen)
                    k_own.append(own)
                    for t in peers:
                        times[t].append(timed(cmds[t]))
            except RuntimeError as e:
                print("%-50s błąd: %s" % (label[:50], e))
                shutil.rmtree(folder, ignore_errors=True)
                continue
            k = statistics.median(k_times)
            med = {t: statistics.median(v) for t, v in times.items()}
            col = lambda t, d: ("%8.0f" % d[t]) if t in d else "%8s" % "-"
            ratio = lambda t: ("%6.2f" % (k / med[t])) if t in med else "%6s" % "-"
            print("%-50s %6.1f | %8.0f %8.0f %8.0f | %s %s %s %s | %s %s" % (
                label[:50], dpi, k_cold, k, statistics.median(k_own),
                col("pdftoppm", med), col("pdftoppm", cold), col("mutool", med), col("mutool", cold),
                ratio("pdftoppm"), ratio("mutool")) + (" | przed %6.0f" % statistics.median(p_times) if p_times else ""))
            sys.stdout.flush()
            shutil.rmtree(folder, ignore_errors=True)
        print("K zimny/ciepły: ms od startu procesu do wiersza sondy (pierwszy przebieg / mediana); sonda: "
              "mediana liczby samej sondy (od startu procesu wg systemu, ziarno 10 ms)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
