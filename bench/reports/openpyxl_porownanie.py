#!/usr/bin/python3
"""The notes workbook of the benchmark plans: Kelvaro's writer beside openpyxl writing the same
cells, formulas, merges, widths, heights and groups, in one run, as a ratio for each size (the
ratio must not fall as plans grow)."""
import json
import os
import subprocess
import sys
import tempfile
import time

# Debian's openpyxl lives with the system interpreter; another python3 first in PATH lacks it.
if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

try:
    import openpyxl
    from openpyxl.utils import get_column_letter
except ImportError:
    print("openpyxl nie jest zainstalowany (python3-openpyxl) — porównanie pominięte")
    sys.exit(0)

build = os.environ.get("KELVARO_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-bench"))
program = os.path.join(build, "bench", "bench_xlsx_notatki")
if not os.path.exists(program):
    print("brak", program, "— zbuduj: scripts/bench")
    sys.exit(1)

POWTORZENIA = 5

# (notes, readings per room)
ROZMIARY = [(2000, 5), (8000, 5), (8000, 20)]


def zapisz(arkusze, sciezka):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for a in arkusze:
        ws = wb.create_sheet(a["nazwa"])
        for r, c, v in a["komorki"]:
            komorka = ws.cell(row=r + 1, column=c + 1)
            if "f" in v:
                komorka.value = "=" + v["f"]
            elif "n" in v:
                komorka.value = v["n"]
            else:
                komorka.value = v["t"]
                komorka.data_type = "s"
        for r1, c1, r2, c2 in a["scalenia"]:
            if (r1, c1) != (r2, c2):
                ws.merge_cells(start_row=r1 + 1, start_column=c1 + 1, end_row=r2 + 1, end_column=c2 + 1)
        for c, w in a["szerokosci"]:
            ws.column_dimensions[get_column_letter(c + 1)].width = w
        for r, h in a["wysokosci"]:
            ws.row_dimensions[r + 1].height = h
        for g in a["grupy"]:
            ws.row_dimensions[g].outline_level = 1
    tymczasowy = sciezka + ".tmp"
    wb.save(tymczasowy)
    os.replace(tymczasowy, sciezka)


def mediana(v):
    v = sorted(v)
    return v[len(v) // 2]


print(f"skoroszyt notatek (mediana z {POWTORZENIA}; cel < 300 ms przy 8000 notatek):")
for notatek, na_pokoj in ROZMIARY:
    with tempfile.TemporaryDirectory() as tmp:
        zrzut = os.path.join(tmp, "komorki.json")
        rozmiar = [str(notatek), str(na_pokoj)]
        subprocess.run([program, "--zrzut", zrzut] + rozmiar, check=True)
        kelvaro_ms, kelvaro_cpu = map(float, subprocess.run([program, "--czas", str(POWTORZENIA)] + rozmiar, check=True,
                                                            capture_output=True, text=True).stdout.split())
        with open(zrzut, encoding="utf-8") as f:
            arkusze = json.load(f)
        komorek = sum(len(a["komorki"]) for a in arkusze)
        czasy, cpu = [], []
        for _ in range(POWTORZENIA):
            t, c = time.perf_counter(), time.process_time()
            zapisz(arkusze, os.path.join(tmp, "openpyxl.xlsx"))
            czasy.append((time.perf_counter() - t) * 1000)
            cpu.append((time.process_time() - c) * 1000)
        openpyxl_ms, openpyxl_cpu = mediana(czasy), mediana(cpu)
    print(f"  {notatek} notatek, {na_pokoj} odczytów na pomieszczenie, {komorek} komórek:\n"
          f"    Kelvaro  {kelvaro_ms:.1f} ms zegarowo, {kelvaro_cpu:.1f} ms procesora\n"
          f"    openpyxl {openpyxl_ms:.1f} ms zegarowo, {openpyxl_cpu:.1f} ms procesora\n"
          f"    openpyxl/Kelvaro = {openpyxl_ms / kelvaro_ms:.1f}× (zegarowo), {openpyxl_cpu / kelvaro_cpu:.1f}× (procesor)")
