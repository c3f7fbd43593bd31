"""Drawing frame, title block, scale bar and north arrow: the sheet's reference layer.

The title block is built from rectangles only, so that the only short vertical strokes of the
layer are the scale bar's end ticks.
"""


def frame(c, width, height, left=56.693, other=28.346):
    c.stroke_rgb(0, 0, 0)
    c.line_width(0.25)
    c.rect(5, 5, width - 10, height - 10)
    c.paint("S")
    c.line_width(1.0)
    c.rect(left, other, width - left - other, height - 2 * other)
    c.paint("S")
    return left, other, width - other, height - other


def title_block(c, right, bottom, rows):
    """rows: list of (height, [(width share, label, value, value size), ...]) from the top.
    Returns the block's rectangle (x, y, w, h)."""
    w = 482.0
    h = sum(r[0] for r in rows)
    x0, y0 = right - w, bottom
    c.stroke_rgb(0, 0, 0)
    c.fill_rgb(1, 1, 1)
    c.line_width(0.8)
    c.rect(x0, y0, w, h)
    c.paint("B")
    c.line_width(0.3)
    y = y0 + h
    cells = []
    for row_h, row in rows:
        y -= row_h
        x = x0
        total = sum(cell[0] for cell in row)
        for share, label, value, size in row:
            cw = w * share / total
            c.rect(x, y, cw, row_h)
            cells.append((x, y, cw, row_h, label, value, size))
            x += cw
    c.paint("S")
    c.fill_rgb(0, 0, 0)
    for x, y, cw, row_h, label, value, size in cells:
        c.text(x + 3, y + row_h - 7.5, 5.5, label)
        c.text(x + 6, y + 5, size, value)
    return x0, y0, w, h


def scale_bar(c, x, y, pt_per_m, metres=5):
    """Alternating 1 m blocks, end ticks, "0" and "<n> m" labels."""
    c.stroke_rgb(0, 0, 0)
    c.line_width(0.4)
    step = pt_per_m
    c.fill_rgb(0, 0, 0)
    for i in range(0, metres, 2):
        c.rect(x + i * step, y, step, 4)
    c.paint("f")
    c.rect(x, y, metres * step, 4)
    c.paint("S")
    for tx in (x, x + metres * step):
        c.segment(tx, y - 3, tx, y + 8)
    c.paint("S")
    c.text(x, y + 10, 7, "0", "center")
    c.text(x + metres * step, y + 10, 7, "%d m" % metres, "center")


def north_arrow(c, cx, cy, r=16):
    c.stroke_rgb(0, 0, 0)
    c.line_width(0.5)
    c.circle(cx, cy, r)
    c.paint("S")
    c.fill_rgb(0, 0, 0)
    c.polygon([(cx, cy + r - 2), (cx + 6, cy - r + 4), (cx, cy - r + 9), (cx - 6, cy - r + 4)])
    c.paint("f")
    c.text(cx, cy + r + 4, 9, "N", "center")
