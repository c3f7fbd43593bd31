"""Furniture and fittings of the sample rooms, kept clear of the room's centre where the
label sits."""

CHAIR = 0.22


def _box(c, P, x, y, w, h):
    px, py = P(x, y)
    qx, qy = P(x + w, y + h)
    c.rect(px, py, qx - px, qy - py)


def _chair(c, P, x, y):
    px, py = P(x, y)
    qx, _ = P(x + CHAIR, y)
    c.circle(px, py, qx - px)


def _desks(c, P, room, along_wall_y, facing):
    """A row of desks 1.6 x 0.8 with a chair behind each; facing is +1 (chair north) or -1."""
    w = room.x1 - room.x0
    n = max(1, int((w - 0.8) // 2.0))
    gap = (w - n * 1.6) / (n + 1)
    for i in range(n):
        x = room.x0 + gap + i * (1.6 + gap)
        _box(c, P, x, along_wall_y, 1.6, 0.8)
        _chair(c, P, x + 0.8, along_wall_y + (1.15 if facing > 0 else -0.35))


def biuro(c, P, room):
    if room.row == "S":
        _desks(c, P, room, room.y0 + 0.6, +1)
    else:
        _desks(c, P, room, room.y1 - 1.4, -1)
    _box(c, P, room.x1 - 0.5, room.y0 + 1.9 if room.row == "S" else room.y0 + 1.2, 0.45, 1.8)


def openspace(c, P, room):
    _desks(c, P, room, room.y0 + 0.6, +1)
    for x in (room.x0 + 1.0, room.x1 - 2.6):
        _box(c, P, x, room.y1 - 1.6, 1.6, 0.8)
        _chair(c, P, x + 0.8, room.y1 - 1.95)


def sala(c, P, room):
    w = min(5.0, (room.x1 - room.x0) * 0.6)
    x0 = (room.x0 + room.x1 - w) / 2
    y0 = room.y0 + 0.6
    _box(c, P, x0, y0, w, 1.0)
    n = int(w // 0.8)
    for i in range(n):
        x = x0 + 0.4 + i * (w - 0.8) / max(1, n - 1)
        _chair(c, P, x, y0 - 0.35)
        _chair(c, P, x, y0 + 1.35)
    _box(c, P, room.x0 + 0.1, room.y1 - 0.5, 2.0, 0.08)  # projection screen


def kuchnia(c, P, room):
    _box(c, P, room.x0 + 0.1, room.y1 - 0.7, room.x1 - room.x0 - 1.9, 0.6)
    chairs = [(0.3, -0.3), (0.9, -0.3), (0.3, 1.1), (0.9, 1.1)]
    sx, sy = P(room.x0 + 1.2, room.y1 - 0.4)
    ex, _ = P(room.x0 + 1.4, room.y1 - 0.4)
    c.circle(sx, sy, ex - sx)
    tx, ty = room.x1 - 1.8, room.y0 + 0.7
    _box(c, P, tx, ty, 1.2, 0.8)
    for dx, dy in chairs:
        _chair(c, P, tx + dx, ty + dy)


def wc(c, P, room):
    for i in range(2):
        x = room.x0 + i * 1.0
        _box(c, P, x + 1.0 - 0.03, room.y1 - 1.3, 0.03, 1.3)  # cabin partition
        px, py = P(x + 0.5, room.y1 - 0.55)
        qx, _ = P(x + 0.68, room.y1 - 0.55)
        c.circle(px, py, qx - px)
        _box(c, P, x + 0.3, room.y1 - 0.2, 0.4, 0.18)
    for j in range(2):
        _box(c, P, room.x1 - 0.5, room.y0 + 0.9 + j * 0.9, 0.45, 0.6)


def tech(c, P, room):
    _box(c, P, room.x0 + 0.2, room.y1 - 0.5, 1.4, 0.35)
    _box(c, P, room.x1 - 0.7, room.y0 + 0.3, 0.6, 1.2)


def hol(c, P, room):
    _box(c, P, room.x0 + 0.4, room.y0 + 0.8, 0.6, 2.0)
    _chair(c, P, room.x0 + 1.35, room.y0 + 1.8)
    _box(c, P, room.x1 - 0.9, room.y0 + 2.0, 0.8, 2.2)


def archiwum(c, P, room):
    for i in range(3):
        _box(c, P, room.x1 - 0.9 - 1.2 * i, room.y0 + 0.9, 0.45, room.y1 - room.y0 - 1.4)


KINDS = {"biuro": biuro, "openspace": openspace, "sala": sala, "kuchnia": kuchnia, "wc": wc,
         "tech": tech, "hol": hol, "archiwum": archiwum}


def draw_furniture(c, P, rooms):
    c.begin_layer("A-FURN")
    c.stroke_rgb(0.35, 0.35, 0.35)
    c.line_width(0.2)
    for room in rooms:
        if room.furniture:
            KINDS[room.furniture](c, P, room)
    c.paint("S")
    # The switchboard is named on the drawing as electricians expect to find it.
    for room in rooms:
        if room.furniture == "tech":
            x, y = P(room.x0 + 0.9, room.y1 - 0.42)
            c.fill_rgb(0.35, 0.35, 0.35)
            c.text(x, y, 5, "RG", "center")
    c.end_layer()
