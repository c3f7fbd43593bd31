"""Draws one floor of the sample building on an A3 landscape sheet at 1:100, layered the way
CAD programs export architectural plans (walls, doors, windows, furniture, grid, dimensions,
room outlines and room labels, and the frame with scale bar and title block)."""

import budynek as B
import meble
import ramka
from pdf import write_document

A3_W, A3_H = 1190.551, 841.89
PT_PER_M = 72 / 0.0254 / 100        # drawing points per metre of building at 1:100
OX, OY = 165.0, 330.0               # page position of the building's south-west corner
KAPPA = 0.5523                      # Bézier handle length of a quarter circle

TITLE = {
    "inwestor": "Przedsiębiorstwo Usługowe „Żuraw” sp. z o.o.",
    "obiekt": "Budynek biurowy „Łąkowa Park”, ul. Łąkowa 12, 80-180 Gdańsk",
    "branza": "architektura",
    "projektowal": "mgr inż. arch. Łucja Wróblewska",
    "sprawdzil": "mgr inż. Grzegorz Ślęzak",
    "data": "30.11.2026",
    "faza": "projekt wykonawczy",
    "nr_projektu": "2026/118",
}


class Floor:
    def __init__(self, title, sheet, rooms, layers, labels_explicit, scale_bar):
        self.title, self.sheet, self.rooms = title, sheet, rooms
        self.layers = layers  # role -> layer name
        self.labels_explicit = labels_explicit
        self.scale_bar = scale_bar


GROUND = Floor("Rzut parteru", "A-01", B.ground_floor(), {
    "outline": "pomieszczenia_obszar", "number": "pomieszczenia_numer",
    "name": "pomieszczenia_nazwa", "params": "pomieszczenia_parametry", "frame": "xref_00"},
    labels_explicit=True, scale_bar=True)

UPPER = Floor("Rzut piętra", "A-02", B.upper_floor(), {
    "outline": "el__arch_pomieszczenia-obszar", "number": "el__arch_pomieszczenia-parametry",
    "name": "el__arch_pomieszczenia-parametry", "params": "el__arch_pomieszczenia-parametry",
    "frame": "__xref-00"}, labels_explicit=False, scale_bar=False)


def P(x, y):
    """Building metres to page points."""
    return OX + x * PT_PER_M, OY + y * PT_PER_M


def room_polygon_pt(room):
    return [P(x, y) for x, y in room.polygon()]


def label_lines(floor, room):
    """(role, text, size) of a room's label, top line first."""
    if floor.labels_explicit:
        lines = [("number", "Nr: " + room.number, 7.0), ("name", "Nazwa: " + room.name, 7.0)]
    else:
        lines = [("number", room.number, 7.0), ("name", room.name, 7.0)]
    lines.append(("params", room.area_text(), 5.5))
    for key, value in room.params:
        lines.append(("params", key + ": " + value if key else value, 5.5))
    return lines


def label_layout(c, floor, room):
    """Baseline positions of the label lines, the block centred on the room."""
    lines = label_lines(floor, room)
    if room.label_at:
        cx, cy = P(*room.label_at)
    else:
        pts = room_polygon_pt(room) if not room.shaft else [P(room.x0, room.y0),
                                                             P(room.x1, room.y1 - B.SHAFT)]
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    steps = [1.25 * max(a[2], b[2]) for a, b in zip(lines, lines[1:])]
    height = sum(steps)
    width = max(c.font.width(t, s) for _, t, s in lines)
    x, y = cx - width / 2, cy + height / 2 - 2.0
    placed = []
    for i, line in enumerate(lines):
        placed.append((line, x, y))
        if i < len(steps):
            y -= steps[i]
    return placed


def draw_outlines(c, floor):
    c.begin_layer(floor.layers["outline"])
    c.fill_rgb(0.91, 0.95, 1.0)
    c.stroke_rgb(0.1, 0.4, 0.8)
    c.line_width(0.3)
    for room in floor.rooms:
        c.polygon(room_polygon_pt(room))
        c.paint("B")
    c.end_layer()


def draw_grid(c, floor):
    vertical, horizontal = B.axes()
    c.begin_layer("A-GRID")
    c.stroke_rgb(0.75, 0.1, 0.1)
    c.line_width(0.25)
    c.dash((9, 2, 1.5, 2))
    for _, x in vertical:
        c.segment(*P(x, -0.8), *P(x, B.DEPTH + 1.45))
    for _, y in horizontal:
        c.segment(*P(-1.45, y), *P(B.LENGTH + 0.8, y))
    c.paint("S")
    c.dash()
    c.fill_rgb(0.75, 0.1, 0.1)
    r = 0.45 * PT_PER_M
    for name, x in vertical:
        cx, cy = P(x, B.DEPTH + 1.9)
        c.circle(cx, cy, r)
        c.paint("S")
        c.text(cx, cy - 3.5, 10, name, "center")
    for name, y in horizontal:
        cx, cy = P(-1.9, y)
        c.circle(cx, cy, r)
        c.paint("S")
        c.text(cx, cy - 3.5, 10, name, "center")
    c.end_layer()


def draw_walls(c, floor):
    outer, inner = B.walls(floor.rooms)
    c.begin_layer("A-WALL")
    c.stroke_rgb(0, 0, 0)
    c.line_width(0.5)
    for fill, rects in ((0.35, outer), (0.6, inner)):
        c.fill_rgb(fill, fill, fill)
        for x, y, w, h in rects:
            px, py = P(x, y)
            c.rect(px, py, w * PT_PER_M, h * PT_PER_M)
        c.paint("B")
    c.line_width(0.25)
    for room in floor.rooms:
        if room.shaft:  # installation shaft: crossed square
            a, b = P(room.x1 - B.SHAFT + B.INNER, room.y1 - B.SHAFT + B.INNER)
            d, e = P(room.x1, room.y1)
            c.segment(a, b, d, e)
            c.segment(a, e, d, b)
            c.paint("S")
    c.end_layer()


def _door_leaf(c, hinge, u, v, w):
    """Leaf drawn open at 90 degrees along v with its swing arc back to the far jamb along u."""
    hx, hy = hinge
    k = PT_PER_M
    t = 0.04
    c.polygon([(hx, hy), (hx + v[0] * w * k, hy + v[1] * w * k),
               (hx + (v[0] * w + u[0] * t) * k, hy + (v[1] * w + u[1] * t) * k),
               (hx + u[0] * t * k, hy + u[1] * t * k)])
    c.paint("B")
    c.move(hx + v[0] * w * k, hy + v[1] * w * k)
    c.curve(hx + (v[0] + u[0] * KAPPA) * w * k, hy + (v[1] + u[1] * KAPPA) * w * k,
            hx + (u[0] + v[0] * KAPPA) * w * k, hy + (u[1] + v[1] * KAPPA) * w * k,
            hx + u[0] * w * k, hy + u[1] * w * k)
    c.paint("S")


def draw_doors(c, floor):
    c.begin_layer("A-DOOR")
    c.stroke_rgb(0, 0, 0)
    c.fill_rgb(1, 1, 1)
    c.line_width(0.3)
    for room in floor.rooms:
        for wall, start, width, kind in room.doors:
            if kind == "open":
                continue
            a, b = room.x0 + start, room.x0 + start + width
            if wall == "corr":
                face = room.y1 if room.row == "S" else room.y0
            else:
                face = room.y1 if room.row == "N" else room.y0
            into = (0, -1) if face == room.y1 else (0, 1)
            if kind == "single":
                _door_leaf(c, P(a, face), (1, 0), into, width)
            else:
                _door_leaf(c, P(a, face), (1, 0), into, width / 2)
                _door_leaf(c, P(b, face), (-1, 0), into, width / 2)
    c.end_layer()


def draw_windows(c, floor):
    c.begin_layer("A-GLAZ")
    c.stroke_rgb(0, 0, 0)
    c.line_width(0.3)
    k = PT_PER_M
    for room in floor.rooms:
        for win in room.windows:
            if len(win) == 3:
                side, start, width = win
                a = B.CORRIDOR[0] + start
                x = 0.0 if side == "W" else B.LENGTH - B.OUTER
                px, py = P(x, a)
                c.rect(px, py, B.OUTER * k, width * k)
                c.segment(px + 0.13 * k, py, px + 0.13 * k, py + width * k)
                c.segment(px + 0.17 * k, py, px + 0.17 * k, py + width * k)
            else:
                start, width = win
                y = 0.0 if room.row == "S" else B.DEPTH - B.OUTER
                px, py = P(room.x0 + start, y)
                c.rect(px, py, width * k, B.OUTER * k)
                c.segment(px, py + 0.13 * k, px + width * k, py + 0.13 * k)
                c.segment(px, py + 0.17 * k, px + width * k, py + 0.17 * k)
            c.paint("S")
    c.end_layer()


def _dim_text(v):
    return ("%.2f" % v).replace(".", ",")


def _dim_chain(c, marks, fixed, horizontal, ext_from):
    """Dimension line through the given marks at the fixed offset, ticks and values."""
    c.stroke_rgb(0, 0, 0)
    c.line_width(0.25)
    tick = 0.12
    for m in marks:
        if horizontal:
            c.segment(*P(m, ext_from), *P(m, fixed - 0.15))
            c.segment(*P(m - tick, fixed - tick), *P(m + tick, fixed + tick))
        else:
            c.segment(*P(ext_from, m), *P(fixed + 0.15, m))
            c.segment(*P(fixed - tick, m - tick), *P(fixed + tick, m + tick))
    if horizontal:
        c.segment(*P(marks[0], fixed), *P(marks[-1], fixed))
    else:
        c.segment(*P(fixed, marks[0]), *P(fixed, marks[-1]))
    c.paint("S")
    c.fill_rgb(0, 0, 0)
    for a, b in zip(marks, marks[1:]):
        if horizontal:
            x, y = P((a + b) / 2, fixed + 0.1)
            c.text(x, y, 6, _dim_text(b - a), "center")
        else:
            x, y = P(fixed - 0.1, (a + b) / 2)
            c.text(x, y, 6, _dim_text(b - a), "center", angle=90)


def draw_dimensions(c, floor):
    vertical, horizontal = B.axes()
    c.begin_layer("A-DIMS")
    _dim_chain(c, [x for _, x in vertical], -1.2, True, -0.4)
    _dim_chain(c, [0.0, B.LENGTH], -2.0, True, -0.4)
    _dim_chain(c, [y for _, y in horizontal], B.LENGTH + 1.2, False, B.LENGTH + 0.4)
    _dim_chain(c, [0.0, B.DEPTH], B.LENGTH + 2.0, False, B.LENGTH + 0.4)
    c.end_layer()


def draw_labels(c, floor):
    """Room labels, each role on its own layer as the CAD export writes them."""
    placed = [p for room in floor.rooms for p in label_layout(c, floor, room)]
    order = []
    for role in ("number", "name", "params"):
        layer = floor.layers[role]
        if layer not in order:
            order.append(layer)
    for layer in order:
        c.begin_layer(layer)
        c.fill_rgb(0, 0, 0)
        for (role, text, size), x, y in placed:
            if floor.layers[role] == layer:
                c.text(x, y, size, text)
        c.end_layer()


def draw_sheet(c, floor):
    c.begin_layer(floor.layers["frame"])
    _, bottom, right, top = ramka.frame(c, A3_W, A3_H)
    t = TITLE
    ramka.title_block(c, right, bottom, [
        (28, [(1, "Inwestor:", t["inwestor"], 8.5)]),
        (28, [(1, "Obiekt:", t["obiekt"], 8.5)]),
        (36, [(1, "Rysunek:", floor.title.upper(), 14)]),
        (30, [(1, "Branża:", t["branza"], 8), (1, "Skala:", "1:100", 9),
              (1, "Nr rysunku:", floor.sheet, 9)]),
        (30, [(1.6, "Projektował:", t["projektowal"], 7.5),
              (1.4, "Sprawdził:", t["sprawdzil"], 7.5)]),
        (28, [(1, "Data:", t["data"], 8), (1.2, "Faza:", t["faza"], 8),
              (1, "Nr projektu:", t["nr_projektu"], 8)]),
    ])
    if floor.scale_bar:
        ramka.scale_bar(c, OX, 150, PT_PER_M)
    ramka.north_arrow(c, right - 40, top - 45)
    c.end_layer()
    c.begin_layer("A-ANNO")
    c.fill_rgb(0, 0, 0)
    c.text(OX, 215, 14, floor.title.upper())
    c.end_layer()


def draw(floor):
    def paint(c):
        draw_outlines(c, floor)
        draw_grid(c, floor)
        meble.draw_furniture(c, P, floor.rooms)
        draw_walls(c, floor)
        draw_windows(c, floor)
        draw_doors(c, floor)
        draw_dimensions(c, floor)
        draw_labels(c, floor)
        draw_sheet(c, floor)
    return paint


def write_floor(floor, path):
    return write_document(path, A3_W, A3_H, draw(floor), floor.title,
                          TITLE["obiekt"] + " — " + floor.title)
