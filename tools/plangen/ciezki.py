"""A heavy A0 floor plan for benchmarks of the plan screen and the drawing reader: a grid of
rooms with walls, doors, labels and dense floor hatching, with exact totals of path segments
and texts."""

import math

import ramka
from pdf import Canvas, write_document

A0_W, A0_H = 3370.394, 2383.937
PT_PER_M = 72 / 0.0254 / 100
AREA = (110.0, 330.0, 3250.0, 2300.0)   # x0, y0, x1, y1 of the room grid
WALL = 3.4                              # 0.12 m partitions at 1:100
NAMES = ["Biuro", "Sala konf.", "Pokój socjalny", "Łazienka", "Magazyn", "Korytarz",
         "Pom. gosp.", "Szatnia", "Archiwum", "Pracownia", "Serwerownia", "Kuchnia"]
LAYERS = {"outline": "pomieszczenia_obszar", "number": "pomieszczenia_numer",
          "name": "pomieszczenia_nazwa", "params": "pomieszczenia_parametry",
          "frame": "xref_00"}


class HeavyPlanError(Exception):
    pass


def _sheet(c):
    c.begin_layer(LAYERS["frame"])
    _, bottom, right, _ = ramka.frame(c, A0_W, A0_H)
    ramka.title_block(c, right, bottom, [
        (40, [(1, "Obiekt:", "Kompleks biurowy — rzut zbiorczy (plik testowy)", 12)]),
        (40, [(1, "Rysunek:", "RZUT KONDYGNACJI TYPOWEJ", 14)]),
        (34, [(1, "Skala:", "1:100", 10), (1, "Nr rysunku:", "B-900", 10)]),
    ])
    ramka.scale_bar(c, AREA[0], 150, PT_PER_M, metres=10)
    c.end_layer()


def _grid(n):
    width, height = AREA[2] - AREA[0], AREA[3] - AREA[1]
    cols = max(1, math.ceil(math.sqrt(n * width / height)))
    rows = max(1, math.ceil(n / cols))
    return cols, rows, width / cols, height / rows


def _rooms(n):
    cols, _, cw, ch = _grid(n)
    for i in range(n):
        col, row = i % cols, i // cols
        x0 = AREA[0] + col * cw + WALL
        y1 = AREA[3] - row * ch - WALL
        yield i, (x0, y1 - ch + 2 * WALL, x0 + cw - 2 * WALL, y1)


def _label(i, rect, extra):
    x0, y0, x1, y1 = rect
    area = (x1 - x0) * (y1 - y0) / PT_PER_M ** 2
    lines = [("number", "Nr: %d.%03d" % (i // 1000 + 1, i % 1000 + 1), 5.0),
             ("name", "Nazwa: " + NAMES[i % len(NAMES)], 5.0),
             ("params", ("%.2f m²" % area).replace(".", ","), 4.0),
             ("params", "Ezał: %d lx" % (500 if i % 3 else 300), 4.0),
             ("params", "Hp: 0,75", 4.0)]
    if extra:
        lines.append(("params", "IP: 20", 4.0))
    return lines


def _draw_rooms(c, rooms, texts_left):
    n = len(rooms)
    c.begin_layer(LAYERS["outline"])
    c.stroke_rgb(0.1, 0.4, 0.8)
    c.line_width(0.3)
    for _, (x0, y0, x1, y1) in rooms:
        c.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
        c.paint("S")
    c.end_layer()
    c.begin_layer("A-WALL")
    c.fill_rgb(0.4, 0.4, 0.4)
    for _, (x0, y0, x1, y1) in rooms:
        c.rect(x0 - WALL, y0 - WALL, x1 - x0 + 2 * WALL, WALL)
        c.rect(x0 - WALL, y1, x1 - x0 + 2 * WALL, WALL)
        c.rect(x0 - WALL, y0, WALL, y1 - y0)
        c.rect(x1, y0, WALL, y1 - y0)
    c.paint("f")
    c.end_layer()
    c.begin_layer("A-DOOR")
    c.line_width(0.3)
    k = 0.5523
    for _, (x0, y0, x1, y1) in rooms:
        w = min(0.9 * PT_PER_M, (x1 - x0) / 3)
        hx, hy = x0 + 4, y1
        c.polygon([(hx, hy), (hx, hy - w), (hx + 1, hy - w), (hx + 1, hy)])
        c.move(hx, hy - w)
        c.curve(hx + k * w, hy - w, hx + w, hy - k * w, hx + w, hy)
        c.paint("S")
    c.end_layer()
    lines = [(i, rect, _label(i, rect, i < texts_left - 5 * n)) for i, rect in rooms]
    for role in ("number", "name", "params"):
        c.begin_layer(LAYERS[role])
        for i, (x0, y0, x1, y1), label in lines:
            x, y = x0 + 10, (y0 + y1) / 2 + 12
            for r, text, size in label:
                if r == role:
                    c.text(x, y, size, text)
                y -= 1.3 * max(size, 4.0) + 0.6
        c.end_layer()


def _hatch(c, rooms, total):
    """total diagonal hatch lines spread over the rooms."""
    n = len(rooms)
    c.begin_layer("A-FLOR-PATT")
    c.stroke_rgb(0.6, 0.6, 0.6)
    c.line_width(0.1)
    for idx, (x0, y0, x1, y1) in rooms:
        count = total // n + (1 if idx < total % n else 0)
        lo, hi = x0 - y1, x1 - y0
        for j in range(count):
            t = lo + (hi - lo) * (j + 1) / (count + 1)
            ya, yb = max(y0, x0 - t), min(y1, x1 - t)
            c.segment(ya + t, ya, yb + t, yb)
        c.paint("S")
    c.end_layer()


def write_heavy(path, segments=200000, labels=5000, rooms=None):
    """Writes the plan; returns (segments, texts) actually drawn. With a room count the labels
    follow from it (five lines each) and `segments` counts every segment but the room
    outlines."""

    def paint(c):
        _sheet(c)
        free = labels - c.texts if rooms is None else 5 * rooms
        n = free // 5
        if n < 1:
            raise HeavyPlanError("za mało etykiet: potrzeba co najmniej %d" % (c.texts + 5))
        room_list = list(_rooms(n))
        _draw_rooms(c, room_list, free)
        hatch = Canvas(c.font, c.layers)
        outlines = 4 * n if rooms is not None else 0
        left = segments + outlines - c.segments
        if left < 0:
            raise HeavyPlanError("za mało odcinków: sama ramka i pomieszczenia mają %d"
                                 % c.segments)
        _hatch(hatch, room_list, left)
        c.ops[:0] = hatch.ops
        c.segments += hatch.segments

    canvas = write_document(path, A0_W, A0_H, paint, "Rzut zbiorczy (test wydajności)",
                            "Plik testowy do pomiarów wydajności")
    return canvas.segments, canvas.texts
