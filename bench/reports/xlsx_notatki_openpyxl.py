#!/usr/bin/python3
"""The notes workbook of the benchmark plans: Kelvaro's writer beside openpyxl writing the same
cells (values, formulas and formats, styled blank cells included), merges, widths, heights,
groups and page margins, in one run, for 2 000 and 8 000 notes with 5 and with 20 readings to a
room. Both are timed from the plan to the file on disk: Kelvaro's whole write (sheets built,
encoded, flushed and renamed into place), openpyxl's workbook filled from the cells, saved,
flushed and renamed. The ratio Kelvaro / openpyxl must not grow as plans grow, and Kelvaro's
time per cell must stay level.

KELVARO_BUILD names the build with the benchmark (build-bench by default); KELVARO_BUILD_PRZED,
when set, names a second one (another revision) timed in the same run, for a before/after."""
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
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
    from openpyxl.utils import get_column_letter
    from openpyxl.worksheet.page import PageMargins
except ImportError:
    print("openpyxl nie jest zainstalowany (python3-openpyxl) — porównanie pominięte")
    sys.exit(0)


def program_w(build):
    return os.path.join(build, "bench", "bench_xlsx_notatki")


build = os.environ.get("KELVARO_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-bench"))
program = program_w(build)
if not os.path.exists(program):
    print("brak", program, "— zbuduj: scripts/bench")
    sys.exit(1)
przed = os.environ.get("KELVARO_BUILD_PRZED")
program_przed = program_w(przed) if przed else None
if program_przed and not os.path.exists(program_przed):
    print("brak", program_przed)
    sys.exit(1)

POWTORZENIA = 5

# (notes, readings per room)
ROZMIARY = [(2000, 5), (8000, 5), (2000, 20), (8000, 20)]


def style_openpyxl(style):
    """Each format of the dump once as openpyxl objects, as a program writing many cells would."""
    cienka = Side(style="thin")
    wynik = []
    for s in style:
        ramki = set(s.get("ramki", []))
        wynik.append({
            "font": Font(name=s["czcionka"], size=s["rozmiar"], bold=s.get("pogrubienie", False)),
            "border": Border(left=cienka if "left" in ramki else Side(), right=cienka if "right" in ramki else Side(),
                             top=cienka if "top" in ramki else Side(), bottom=cienka if "bottom" in ramki else Side()),
            "fill": PatternFill("solid", fgColor=s["tlo"]) if "tlo" in s else None,
            "alignment": Alignment(horizontal="center" if s.get("wysrodkuj") else None,
                                   vertical="center" if s.get("wysrodkuj") else None,
                                   wrap_text=s.get("zawijaj", False), text_rotation=s.get("obrot", 0)),
            "format": s["format"],
        })
    return wynik


def zapisz(zrzut, sciezka):
    style = style_openpyxl(zrzut["style"])
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for a in zrzut["arkusze"]:
        ws = wb.create_sheet(a["nazwa"])
        for r, c, v, s in a["komorki"]:
            komorka = ws.cell(row=r + 1, column=c + 1)
            if v is None:
                pass
            elif "f" in v:
                komorka.value = "=" + v["f"]
            elif "n" in v:
                komorka.value = v["n"]
            else:
                komorka.value = v["t"]
                komorka.data_type = "s"
            if s >= 0:
                st = style[s]
                komorka.font = st["font"]
                komorka.border = st["border"]
                if st["fill"] is not None:
                    komorka.fill = st["fill"]
                komorka.alignment = st["alignment"]
                komorka.number_format = st["format"]
        for r1, c1, r2, c2 in a["scalenia"]:
            if (r1, c1) != (r2, c2):
                ws.merge_cells(start_row=r1 + 1, start_column=c1 + 1, end_row=r2 + 1, end_column=c2 + 1)
        for c, w in a["szerokosci"]:
            ws.column_dimensions[get_column_letter(c + 1)].width = w
        for r, h in a["wysokosci"]:
            ws.row_dimensions[r + 1].height = h
        for g in a["grupy"]:
            ws.row_dimensions[g].outline_level = 1
        ws.page_margins = PageMargins(left=0.79, right=0.39, top=0.75, bottom=0.75, header=0.31, footer=0.31)
        ws.print_options.horizontalCentered = True
    tymczasowy = sciezka + ".tmp"
    wb.save(tymczasowy)
    with open(tymczasowy, "rb") as f:
        os.fsync(f.fileno())
    os.replace(tymczasowy, sciezka)


def mediana(v):
    v = sorted(v)
    return v[len(v) // 2]


def kelvaro(prog, rozmiar):
    wynik = subprocess.run([prog, "--czas", str(POWTORZENIA)] + rozmiar, check=True, capture_output=True, text=True)
    return tuple(map(float, wynik.stdout.split()))


obciazenie = os.getloadavg()[0] if hasattr(os, "getloadavg") else float("nan")
print(f"skoroszyt notatek: mediana z {POWTORZENIA} zapisów, ms zegarowo (procesora); cel < 300 ms przy 8000 notatek; "
      f"obciążenie {obciazenie:.2f} przy {os.cpu_count()} rdzeniach")
naglowek = f"  {'notatek':>7} {'na pok.':>7} {'komórek':>8} {'Kelvaro':>17}"
if program_przed:
    naglowek += f" {'przed':>17}"
naglowek += f" {'openpyxl':>19} {'Kelvaro/openpyxl':>17} {'µs/komórkę':>11}"
print(naglowek)
wiersze = []
for notatek, na_pokoj in ROZMIARY:
    rozmiar = [str(notatek), str(na_pokoj)]
    with tempfile.TemporaryDirectory() as tmp:
        plik_zrzutu = os.path.join(tmp, "komorki.json")
        subprocess.run([program, "--zrzut", plik_zrzutu] + rozmiar, check=True)
        with open(plik_zrzutu, encoding="utf-8") as f:
            zrzut = json.load(f)
        komorek = sum(len(a["komorki"]) for a in zrzut["arkusze"])
        k_ms, k_cpu = kelvaro(program, rozmiar)
        p_ms, p_cpu = kelvaro(program_przed, rozmiar) if program_przed else (None, None)
        czasy, cpu = [], []
        for _ in range(POWTORZENIA):
            t, c = time.perf_counter(), time.process_time()
            zapisz(zrzut, os.path.join(tmp, "openpyxl.xlsx"))
            czasy.append((time.perf_counter() - t) * 1000)
            cpu.append((time.process_time() - c) * 1000)
        o_ms, o_cpu = mediana(czasy), mediana(cpu)
    wiersz = f"  {notatek:>7} {na_pokoj:>7} {komorek:>8} {k_ms:>8.0f} ({k_cpu:>5.0f})"
    if program_przed:
        wiersz += f" {p_ms:>8.0f} ({p_cpu:>5.0f})"
    wiersz += f" {o_ms:>9.0f} ({o_cpu:>6.0f}) {k_ms / o_ms:>8.3f} ({k_cpu / o_cpu:.3f}) {1000 * k_cpu / komorek:>11.2f}"
    print(wiersz, flush=True)
    wiersze.append((notatek, na_pokoj, komorek, k_cpu, o_cpu))

# The growth from 2 000 to 8 000 notes, on processor time (the machine may be shared).
for na_pokoj in sorted({w[1] for w in wiersze}):
    m = [w for w in wiersze if w[1] == na_pokoj]
    if len(m) < 2:
        continue
    a, b = m[0], m[-1]
    print(f"  {na_pokoj} na pokój, {a[0]} → {b[0]} notatek: komórek ×{b[2] / a[2]:.2f}, Kelvaro ×{b[3] / a[3]:.2f}, "
          f"openpyxl ×{b[4] / a[4]:.2f}, Kelvaro/openpyxl {a[3] / a[4]:.3f} → {b[3] / b[4]:.3f}")
