#!/usr/bin/env python3
"""Regenerates the sample project into a temporary folder and checks it against samples/.

Usage: check_samples.py <source tree>
"""

import filecmp
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile

import warstwy_pdf as W

EXPECTED_TEXT = {
    "Rzut parteru.pdf": ["RZUT PARTERU", "Nazwa: Sala konferencyjna",
                         "Nazwa: Pomieszczenie techniczne", "Nr: 0.02", "31,20 m²",
                         "Ezał: 100 lx / aw 1", "Hp: 0,75", "ul. Łąkowa 12",
                         "Przedsiębiorstwo Usługowe „Żuraw” sp. z o.o.", "1:100", "5 m"],
    "Rzut piętra.pdf": ["RZUT PIĘTRA", "Pokój socjalny", "Sala szkoleniowa", "62,40 m²",
                        "500 lx", "mgr inż. arch. Łucja Wróblewska", "1:100"],
}
EXPECTED_LAYERS = {
    "Rzut parteru.pdf": {"pomieszczenia_obszar", "pomieszczenia_numer", "pomieszczenia_nazwa",
                         "pomieszczenia_parametry", "xref_00", "A-WALL", "A-DOOR", "A-GLAZ",
                         "A-GRID", "A-FURN", "A-DIMS", "A-ANNO"},
    "Rzut piętra.pdf": {"el__arch_pomieszczenia-obszar", "el__arch_pomieszczenia-parametry",
                        "__xref-00", "A-WALL", "A-DOOR", "A-GLAZ", "A-GRID", "A-FURN",
                        "A-DIMS", "A-ANNO"},
}

ROOMS = {
    "Rzut parteru.pdf": {"0.01": "Korytarz", "0.02": "Biuro", "0.03": "Biuro",
                         "0.04": "Sala konferencyjna", "0.05": "Pokój kierownika",
                         "0.06": "Kuchnia", "0.07": "WC", "0.08": "Pomieszczenie techniczne",
                         "0.09": "Hol wejściowy", "0.10": "Archiwum"},
    "Rzut piętra.pdf": {"101": "Korytarz", "102": "Biuro open space", "103": "Sala szkoleniowa",
                        "104": "Biuro", "105": "Pokój socjalny", "106": "WC",
                        "107": "Serwerownia", "108": "Poczekalnia", "109": "Biuro"},
}
SCALE = {"Rzut parteru.pdf": (100, "bar"), "Rzut piętra.pdf": (100, "title")}

failures = []


def fail(message):
    failures.append(message)
    print("BŁĄD: " + message)


def tree(root):
    found = set()
    for base, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(base, name), root))
    return found


def compare_trees(committed, fresh):
    a, b = tree(committed), tree(fresh)
    for name in sorted(a - b):
        fail("w samples/Biurowiec jest plik, którego skrypt nie tworzy: " + name)
    for name in sorted(b - a):
        fail("skrypt tworzy plik, którego nie ma w samples/Biurowiec: " + name)
    for name in sorted(a & b):
        if not filecmp.cmp(os.path.join(committed, name), os.path.join(fresh, name), False):
            fail("samples/Biurowiec/%s różni się od wygenerowanego — uruchom scripts/make-samples" % name)


def check_pdf(path):
    name = os.path.basename(path)
    qpdf = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
    if qpdf.returncode != 0 or "WARNING" in qpdf.stdout + qpdf.stderr:
        fail("qpdf --check %s: kod %d\n%s%s" % (name, qpdf.returncode, qpdf.stdout, qpdf.stderr))
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], capture_output=True,
                          check=True).stdout.decode("utf-8")
    # Word gaps are guessed by pdftotext from glyph positions, so spacing is not compared.
    flat = re.sub(r"\s+", "", text)
    for words in EXPECTED_TEXT[name]:
        if re.sub(r"\s+", "", words) not in flat:
            fail("pdftotext %s: brak tekstu „%s”" % (name, words))
    with open(path, "rb") as f:
        raw = f.read().decode("latin-1")
    layers = set(re.findall(r"/Type /OCG /Name \(([^)]*)\)", raw))
    if layers != EXPECTED_LAYERS[name]:
        fail("%s: warstwy %s, oczekiwane %s" % (name, sorted(layers),
                                               sorted(EXPECTED_LAYERS[name])))
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
    if not size or float(size.group(1)) < 1190 or float(size.group(2)) < 841:
        fail("%s: strona mniejsza niż A3 poziomo (%s)" % (name, size and size.group(0)))


def check_rooms(name, drawing, expected=None):
    """Every outline holds exactly one whole label block, read as the expected room.
    Returns the rooms read (number -> name) and the number of outlines."""
    blocks = W.label_blocks(drawing)
    pt_per_m = W.PT_PER_M_1_1 / 100
    found, used = {}, set()
    polygons = W.outlines(drawing)
    for poly in polygons:
        hits = [i for i, b in enumerate(blocks) if any(W.inside(poly, t[2], t[3]) for t in b)]
        if len(hits) != 1 or not all(W.inside(poly, t[2], t[3]) for t in blocks[hits[0]]):
            fail("%s: obrys %s ma bloki etykiet %s" % (name, poly[0], hits))
            continue
        block = blocks[hits[0]]
        used.add(hits[0])
        number, room = W.designation(block)
        found[number] = room
        areas = [t[1] for t in block if W.AREA_LINE.match(t[1].strip())]
        real = W.polygon_area(poly) / pt_per_m ** 2
        if len(areas) != 1 or abs(float(W.AREA_LINE.match(areas[0]).group(1).replace(",", "."))
                                  - real) > 0.006:
            fail("%s: %s — pole na etykiecie %s, z obrysu %.3f m²" % (name, number, areas, real))
        if not W.required_lux(block):
            fail("%s: %s — brak wymaganego natężenia na etykiecie" % (name, number))
    if expected is not None and found != expected:
        fail("%s: odczytane pomieszczenia %s, oczekiwane %s" % (name, found, expected))
    if len(used) != len(blocks):
        fail("%s: %d bloków etykiet poza obrysami" % (name, len(blocks) - len(used)))
    return found, len(polygons)


def check_exchange(folder, drawing):
    """The rooms exchange file traces the ground floor's outlines and names its plan."""
    with open(os.path.join(folder, "Rzut parteru_pomieszczenia.json"), encoding="utf-8") as f:
        data = json.load(f)
    if data.get("typ") != "pomieszczenia" or not os.path.isfile(os.path.join(folder,
                                                                             data.get("plan"))):
        fail("plik pomieszczeń: typ %r, plan %r" % (data.get("typ"), data.get("plan")))
    outlines = W.outlines(drawing)
    rooms = data["pomieszczenia"]
    for room in rooms:
        pts = list(zip(room["pts"][::2], room["pts"][1::2]))
        if not any(len(o) == len(pts) and all(abs(a - c) < 0.006 and abs(b - d) < 0.006
                                              for (a, b), (c, d) in zip(o, pts))
                   for o in outlines):
            fail("plik pomieszczeń: %s nie leży na obrysie z rysunku" % room["oznaczenie"])
    if len(rooms) != len(outlines) or max(r["id"] for r in rooms) > data["licznik"]:
        fail("plik pomieszczeń: %d pomieszczeń na %d obrysów, licznik %s"
             % (len(rooms), len(outlines), data["licznik"]))


def check_heavy(source, tmp, segments=20000, labels=300):
    """The benchmark plan holds exactly the segments and texts asked for, every room labelled."""
    path = os.path.join(tmp, "ciezki.pdf")
    subprocess.run([sys.executable, os.path.join(source, "scripts", "gen-plan"), "--heavy", path,
                    "--segments", str(segments), "--labels", str(labels)],
                   check=True, stdout=subprocess.DEVNULL)
    qpdf = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
    if qpdf.returncode != 0:
        fail("qpdf --check ciezki.pdf: kod %d\n%s" % (qpdf.returncode, qpdf.stdout))
    with open(path, "rb") as f:
        drawing = W.Drawing(f.read())
    if drawing.segments != segments or len(drawing.texts) != labels:
        fail("ciezki.pdf: %d odcinków i %d tekstów zamiast %d i %d"
             % (drawing.segments, len(drawing.texts), segments, labels))
    if drawing.width < 3370 or drawing.height < 2383:
        fail("ciezki.pdf: strona %.0f × %.0f, a nie A0" % (drawing.width, drawing.height))
    found, outlines = check_rooms("ciezki.pdf", drawing)
    if outlines < 1 or len(found) != outlines:
        fail("ciezki.pdf: %d obrysów, %d różnych numerów" % (outlines, len(found)))
    if W.scale(drawing) != (100, "bar"):
        fail("ciezki.pdf: skala %s" % (W.scale(drawing),))


def check_plan_json(folder):
    pdf = os.path.join(folder, "Rzut parteru.pdf")
    with open(os.path.join(folder, "zalaczniki", "Rzut parteru.json"), encoding="utf-8") as f:
        plan = json.load(f)
    with open(pdf, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    if plan.get("sha256_pdf") != digest:
        fail("sha256_pdf w JSON planu nie odpowiada plikowi PDF")
    numbers = [n["nr"] for n in plan["notatki"]]
    if max(numbers) > plan["licznik"]["notatka"] or len(set(numbers)) != len(numbers):
        fail("numery notatek nie zgadzają się z licznikiem: %s" % numbers)
    if max(r["id"] for r in plan["pomieszczenia"]) > plan["licznik"]["pomieszczenie"]:
        fail("identyfikatory pomieszczeń ponad licznikiem")
    with open(os.path.join(folder, "zalaczniki", "ustawienia-projektu.json"),
              encoding="utf-8") as f:
        settings = json.load(f)
    keys = ["wersja", "nazwaProjektu", "numerProjektu", "wykonawca", "pomiaryWykonal1",
            "pomiaryWykonal2", "miernikLux", "miernikIpz", "miernikRcd", "miernikRizo",
            "miernikRez"]
    if list(settings) != keys or settings["wersja"] != 1:
        fail("ustawienia-projektu.json: klucze %s" % list(settings))


def main(argv):
    source = argv[1]
    committed = os.path.join(source, "samples", "Biurowiec")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-samples"), tmp],
                       check=True, stdout=subprocess.DEVNULL)
        folder = os.path.join(tmp, "Biurowiec")
        compare_trees(committed, folder)
        for name in EXPECTED_TEXT:
            check_pdf(os.path.join(folder, name))
            with open(os.path.join(folder, name), "rb") as f:
                drawing = W.Drawing(f.read())
            check_rooms(name, drawing, ROOMS[name])
            if W.scale(drawing) != SCALE[name]:
                fail("%s: skala %s, oczekiwana %s" % (name, W.scale(drawing), SCALE[name]))
            if name == "Rzut parteru.pdf":
                check_exchange(folder, drawing)
        check_plan_json(folder)
        check_heavy(source, tmp)
    print("%d błędów" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
