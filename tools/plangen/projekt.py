"""The sample project folder: two floor plans, the ground floor's annotations in its plan JSON
and the folder's project data, in the layout the program reads."""

import hashlib
import json
import os
import shutil

import budynek as B
import rzut

FOLDER = "Biurowiec"
ATTACHMENTS = "zalaczniki"
T0 = 1796112725000  # 2026-12-01 09:12:05 +01:00, first note of the site visit

VIOLET = 0x7E57C2   # room colour for a working plane between 0.65 and 0.95 m
GREEN, RED = 0x2E7D32, 0xE53935
RED_ARGB = 0xFFE53935
BLUE_ARGB = 0xFF1565C0


def _pt(x, y):
    px, py = rzut.P(x, y)
    return round(px, 2), round(py, 2)


def _note(nr, minutes, at, text, oog=None, rgb=None):
    stamp = T0 + minutes * 60000
    x, y = _pt(*at)
    note = {"id": stamp, "nr": nr, "page": 1, "x": x, "y": y, "text": text, "photo": None,
            "ts": stamp, "photoTs": None, "audio": None, "audioMs": None}
    if rgb is not None:
        note["rgb"] = rgb
    if oog is not None:
        note["oog"] = oog
    return note


def _room_record(rid, room, minutes):
    pts = []
    for x, y in room.polygon():
        pts.extend(_pt(x, y))
    return {"id": rid, "page": 1, "pts": pts, "oznaczenie": room.number + " " + room.name,
            "rgb": VIOLET, "ts": T0 + minutes * 60000,
            "parametry": {"Hp": "0,75", "Ezał": "500 lx"}}


def _colour_for(hp_text):
    """Room colour from the working-plane height, as the program derives it."""
    hp = float(hp_text.replace(",", "."))
    return GREEN if hp > 0.95 else VIOLET if hp > 0.65 else RED


def rooms_exchange_file():
    """All ground-floor rooms as saved by a technician after importing them from the layers."""
    records = []
    for rid, room in enumerate(rzut.GROUND.rooms, start=1):
        params = {"Nr": room.number, "Nazwa": room.name, "Powierzchnia": room.area_text()}
        params.update(room.params)
        record = _room_record(rid, room, 60)
        record.update(oznaczenie=room.number + " " + room.name, rgb=_colour_for(params["Hp"]),
                      parametry=params)
        records.append(record)
    data = {"aplikacja": "kelvaro", "typ": "pomieszczenia", "wersja": 1,
            "zapisano": "2026-12-01T10:15:00.000", "plan": "Rzut parteru.pdf",
            "skala_pt_na_metr": rzut.PT_PER_M, "licznik": len(records),
            "pomieszczenia": records}
    return json.dumps(data, ensure_ascii=False, indent=2)


def plan_json(pdf_bytes):
    rooms = {r.number: r for r in rzut.GROUND.rooms}
    notes = [
        _note(1, 0, (2.0, 2.6), "#OOG_001=512lx", oog="001"),
        _note(2, 1, (4.6, 2.6), "#OOG_002=487lx", oog="002"),
        _note(3, 4, (15.0, 3.0), "#OOG_003=538lx", oog="003"),
        _note(4, 7, (9.0, 6.5), "#OAW_001=1,8lx\n#OOG_004=", oog="004"),
        _note(5, 9, (9.4, 3.9), "Brak pokrywy puszki instalacyjnej nad drzwiami\n#ROZ_001="),
        _note(6, 12, (6.3, 9.6), "Oprawa nad umywalką migocze — do wymiany świetlówki",
              rgb=0xE53935),
    ]
    wave = []
    for i in range(9):
        x, y = _pt(21.0 + 0.5 * i, 9.2 + (0.25 if i % 2 else -0.25))
        wave.extend((x, y))
    wall = list(_pt(B.OUTER, B.OUTER + 0.4)) + list(_pt(6.30, B.OUTER + 0.4))
    strokes = [
        {"id": 1, "page": 1, "pts": wave, "color": RED_ARGB, "width": 2.0},
        {"id": 2, "page": 1, "pts": wall, "color": BLUE_ARGB, "width": 1.5,
         "nazwa": "Ściana okienna 0.02"},
    ]
    plan = {
        "licznik": {"notatka": 6, "rysunek": 2, "kody": {"OOG": 5, "OAW": 2, "ROZ": 2},
                    "kod": "OOG", "pomieszczenie": 2},
        "notatki": notes,
        "rysunki": strokes,
        "pomieszczenia": [_room_record(1, rooms["0.02"], 20),
                          _room_record(2, rooms["0.04"], 22)],
        "skala_pt_na_metr": rzut.PT_PER_M,
        "sha256_pdf": hashlib.sha256(pdf_bytes).hexdigest(),
    }
    return json.dumps(plan, ensure_ascii=False, separators=(",", ":"))


def project_settings():
    data = {
        "wersja": 1,
        "nazwaProjektu": "Budynek biurowy „Łąkowa Park”",
        "numerProjektu": rzut.TITLE["nr_projektu"],
        "wykonawca": "Elektro-Pomiar Gdańsk sp. z o.o.\nul. Świętojańska 5\n80-180 Gdańsk",
        "pomiaryWykonal1": "Paweł Żółkiewski",
        "pomiaryWykonal2": "Zofia Kaczmarczyk",
        "miernikLux": "Sonel LXP-2, nr fabr. 112233",
        "miernikIpz": "Sonel MPI-540, nr fabr. 445566",
        "miernikRcd": "Sonel MPI-540, nr fabr. 445566",
        "miernikRizo": "Sonel MIC-10, nr fabr. 778899",
        "miernikRez": "Sonel MRU-200, nr fabr. 990011",
    }
    return json.dumps(data, ensure_ascii=False, indent=2)


def write_project(out_dir):
    """(Re)creates out_dir/Biurowiec and returns the paths written."""
    root = os.path.join(out_dir, FOLDER)
    if os.path.isdir(root):
        shutil.rmtree(root)
    att = os.path.join(root, ATTACHMENTS)
    os.makedirs(att)
    ground = os.path.join(root, "Rzut parteru.pdf")
    upper = os.path.join(root, "Rzut piętra.pdf")
    rzut.write_floor(rzut.GROUND, ground)
    rzut.write_floor(rzut.UPPER, upper)
    with open(ground, "rb") as f:
        ground_bytes = f.read()
    written = [ground, upper]
    exchange = os.path.join(root, "Rzut parteru_pomieszczenia.json")
    with open(exchange, "w", encoding="utf-8", newline="\n") as f:
        f.write(rooms_exchange_file())
    written.append(exchange)
    for name, text in (("Rzut parteru.json", plan_json(ground_bytes)),
                       ("ustawienia-projektu.json", project_settings())):
        path = os.path.join(att, name)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        written.append(path)
    return written
