"""The sample office building: one shell (28 x 13 m), two floors of rooms along a corridor.

All lengths are metres of the building, origin at the outer corner south-west, y to the north.
"""

OUTER = 0.30       # outer wall thickness
INNER = 0.12       # partition thickness
LENGTH, DEPTH = 28.0, 13.0
SOUTH = (OUTER, 5.50)               # south rooms, inner faces
CORRIDOR = (5.50 + INNER, 7.50)     # corridor between its two walls
NORTH = (7.50 + INNER, DEPTH - OUTER)
SHAFT = 1.20       # installation shaft, outer size along each side


class Room:
    """One room. row: "S" south, "N" north, "C" corridor. Doors: (wall, start, width, kind)
    with wall "corr" (towards the corridor) or "out" (outer wall), kind "single", "double" or
    "open"; start is measured from x0. Windows: (start, width) in the outer wall, or
    ("W"/"E", start, width) on the gable walls for the corridor."""

    def __init__(self, row, x0, x1, number, name, params, furniture="", doors=(), windows=(),
                 shaft=False, label_at=None):
        self.row, self.x0, self.x1 = row, x0, x1
        self.number, self.name, self.params = number, name, list(params)
        self.furniture, self.doors, self.windows = furniture, list(doors), list(windows)
        self.shaft, self.label_at = shaft, label_at

    @property
    def y0(self):
        return {"S": SOUTH, "N": NORTH, "C": CORRIDOR}[self.row][0]

    @property
    def y1(self):
        return {"S": SOUTH, "N": NORTH, "C": CORRIDOR}[self.row][1]

    def polygon(self):
        x0, y0, x1, y1 = self.x0, self.y0, self.x1, self.y1
        if not self.shaft:
            return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
        sx, sy = x1 - SHAFT, y1 - SHAFT
        return [(x0, y0), (x1, y0), (x1, sy), (sx, sy), (sx, y1), (x0, y1)]

    def area(self):
        pts = self.polygon()
        s = 0.0
        for i, (x, y) in enumerate(pts):
            nx, ny = pts[(i + 1) % len(pts)]
            s += x * ny - nx * y
        return abs(s) / 2.0

    def area_text(self):
        return ("%.2f m²" % self.area()).replace(".", ",")


def _office(params_hp="0,75", lux="500 lx"):
    return [("Ezał", lux), ("Hp", params_hp)]


def ground_floor():
    """Ground floor: labels carry explicit "Nr:" and "Nazwa:" lines and named parameters."""
    return [
        Room("C", OUTER, LENGTH - OUTER, "0.01", "Korytarz", [("Ezał", "100 lx / aw 1"),
             ("Hp", "0,00")], windows=[("W", 0.35, 1.2), ("E", 0.35, 1.2)], label_at=(2.2, 6.56)),
        Room("S", OUTER, 6.30, "0.02", "Biuro", _office(), "biuro",
             doors=[("corr", 4.6, 0.9, "single")], windows=[(1.0, 1.5), (3.6, 1.5)]),
        Room("S", 6.42, 12.30, "0.03", "Biuro", _office(), "biuro",
             doors=[("corr", 0.3, 0.9, "single")], windows=[(1.0, 1.5), (3.5, 1.5)]),
        Room("S", 12.42, 20.30, "0.04", "Sala konferencyjna", _office(), "sala",
             doors=[("corr", 3.1, 1.6, "double")], windows=[(1.0, 1.8), (5.0, 1.8)],
             label_at=(16.36, 3.55)),
        Room("S", 20.42, LENGTH - OUTER, "0.05", "Pokój kierownika", _office(), "biuro",
             doors=[("corr", 0.4, 0.9, "single")], windows=[(1.5, 1.5), (4.5, 1.5)]),
        Room("N", OUTER, 4.60, "0.06", "Kuchnia", [("Ezał", "300 lx"), ("Hp", "0,85"),
             ("IP", "44")], "kuchnia", doors=[("corr", 3.2, 0.9, "single")],
             windows=[(1.8, 1.5)]),
        Room("N", 4.72, 7.00, "0.07", "WC", [("Ezał", "200 lx"), ("Hp", "0,00"), ("IP", "44")],
             "wc", doors=[("corr", 0.25, 0.9, "single")], windows=[(1.0, 0.9)],
             label_at=(5.86, 9.45)),
        Room("N", 7.12, 12.30, "0.08", "Pomieszczenie techniczne", [("Ezał", "200 lx"),
             ("Hp", "0,00")], "tech", doors=[("corr", 0.3, 1.0, "single")], shaft=True),
        Room("N", 12.42, 18.30, "0.09", "Hol wejściowy", [("Ezał", "200 lx / aw 1"),
             ("Hp", "0,00")], "hol", doors=[("corr", 1.7, 2.4, "open"),
             ("out", 2.0, 1.8, "double")], windows=[(0.6, 1.0), (4.3, 1.0)]),
        Room("N", 18.42, LENGTH - OUTER, "0.10", "Archiwum", [("Ezał", "200 lx"),
             ("Hp", "1,20")], "archiwum", doors=[("corr", 0.5, 1.0, "single")],
             windows=[(3.0, 1.5), (6.5, 1.5)]),
    ]


def upper_floor():
    """Upper floor: plain labels (number, name, area, illuminance) on one parameters layer."""
    lx = lambda v: [("", v)]  # noqa: E731 - plain "500 lx" line, no key
    return [
        Room("C", OUTER, LENGTH - OUTER, "101", "Korytarz", lx("100 lx"),
             windows=[("W", 0.35, 1.2), ("E", 0.35, 1.2)], label_at=(2.2, 6.56)),
        Room("S", OUTER, 12.30, "102", "Biuro open space", lx("500 lx"), "openspace",
             doors=[("corr", 5.0, 1.6, "double")],
             windows=[(1.0, 1.5), (3.6, 1.5), (6.2, 1.5), (8.8, 1.5)]),
        Room("S", 12.42, 20.30, "103", "Sala szkoleniowa", lx("500 lx"), "sala",
             doors=[("corr", 0.4, 1.0, "single")], windows=[(1.0, 1.8), (5.0, 1.8)],
             label_at=(16.36, 3.55)),
        Room("S", 20.42, LENGTH - OUTER, "104", "Biuro", lx("500 lx"), "biuro",
             doors=[("corr", 0.4, 0.9, "single")], windows=[(1.5, 1.5), (4.5, 1.5)]),
        Room("N", OUTER, 4.60, "105", "Pokój socjalny", lx("200 lx"), "kuchnia",
             doors=[("corr", 3.2, 0.9, "single")], windows=[(1.8, 1.5)]),
        Room("N", 4.72, 7.00, "106", "WC", lx("200 lx"), "wc",
             doors=[("corr", 0.25, 0.9, "single")], windows=[(1.0, 0.9)],
             label_at=(5.86, 9.45)),
        Room("N", 7.12, 12.30, "107", "Serwerownia", lx("300 lx"), "tech",
             doors=[("corr", 0.3, 1.0, "single")], shaft=True),
        Room("N", 12.42, 18.30, "108", "Poczekalnia", lx("200 lx"), "hol",
             doors=[("corr", 1.7, 2.4, "open")], windows=[(0.6, 1.0), (4.3, 1.0)]),
        Room("N", 18.42, LENGTH - OUTER, "109", "Biuro", lx("500 lx"), "biuro",
             doors=[("corr", 0.5, 1.0, "single")], windows=[(3.0, 1.5), (6.5, 1.5)]),
    ]


def _row_partitions(rooms, row):
    """Partitions between neighbouring rooms of a row as (x_left_face, x_right_face)."""
    ordered = sorted((r for r in rooms if r.row == row), key=lambda r: r.x0)
    return [(a.x1, b.x0) for a, b in zip(ordered, ordered[1:])]


def _split(a, b, openings):
    """Solid pieces of the interval a..b around the given openings."""
    pieces, pos = [], a
    for s, e in sorted(openings):
        if s > pos:
            pieces.append((pos, s))
        pos = max(pos, e)
    if pos < b:
        pieces.append((pos, b))
    return pieces


def walls(rooms):
    """Wall rectangles (x, y, w, h): outer walls and partitions, cut at doors and windows."""
    rects, outer_open, corr_open = [], {"S": [], "N": [], "W": [], "E": []}, {"S": [], "N": []}
    for r in rooms:
        for wall, start, width, kind in r.doors:
            span = (r.x0 + start, r.x0 + start + width)
            if wall == "corr":
                corr_open[r.row].append(span)
            else:
                outer_open[r.row].append(span)
        for win in r.windows:
            if len(win) == 3:
                side, start, width = win
                outer_open[side].append((CORRIDOR[0] + start, CORRIDOR[0] + start + width))
            else:
                start, width = win
                outer_open[r.row].append((r.x0 + start, r.x0 + start + width))
    for a, b in _split(0.0, LENGTH, outer_open["S"]):
        rects.append((a, 0.0, b - a, OUTER))
    for a, b in _split(0.0, LENGTH, outer_open["N"]):
        rects.append((a, DEPTH - OUTER, b - a, OUTER))
    for a, b in _split(OUTER, DEPTH - OUTER, outer_open["W"]):
        rects.append((0.0, a, OUTER, b - a))
    for a, b in _split(OUTER, DEPTH - OUTER, outer_open["E"]):
        rects.append((LENGTH - OUTER, a, OUTER, b - a))
    inner = []
    for a, b in _split(OUTER, LENGTH - OUTER, corr_open["S"]):
        inner.append((a, SOUTH[1], b - a, INNER))
    for a, b in _split(OUTER, LENGTH - OUTER, corr_open["N"]):
        inner.append((a, CORRIDOR[1], b - a, INNER))
    for row, (y0, y1) in (("S", SOUTH), ("N", NORTH)):
        for xl, xr in _row_partitions(rooms, row):
            inner.append((xl, y0, xr - xl, y1 - y0))
    for r in rooms:
        if r.shaft:
            sx, sy = r.x1 - SHAFT, r.y1 - SHAFT
            inner.append((sx, sy, INNER, SHAFT))
            inner.append((sx, sy, SHAFT, INNER))
    return rects, inner


def axes():
    """Structural grid, the same on every floor: vertical axes (number, x), horizontal (letter, y)."""
    xs = [OUTER / 2, 6.36, 12.36, 20.36, LENGTH - OUTER / 2]
    ys = [OUTER / 2, SOUTH[1] + INNER / 2, CORRIDOR[1] + INNER / 2, DEPTH - OUTER / 2]
    return ([(str(i + 1), x) for i, x in enumerate(xs)],
            [("ABCDEFGH"[i], y) for i, y in enumerate(ys)])
