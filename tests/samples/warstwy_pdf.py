"""Reads back what a layered drawing holds: shapes and texts per optional-content layer, and
the room labels, areas and scale as a room import finds them (label blocks grouped by
position, designations from "Nr:"/"Nazwa:" lines or from a leading number, scale from the
bar on the frame layer or from "1:N" in the title block).

Deliberately independent of the generator: it parses the PDF bytes itself.
"""

import math
import re
import zlib

PT_PER_M_1_1 = 72 / 0.0254  # paper points per metre
STANDARD_SCALES = [5, 10, 15, 20, 25, 30, 40, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500,
                   750, 1000, 2000, 2500, 5000]
LABEL_LAYER = re.compile(r"pomieszczenia[_-]?(parametry|nazwa|numer)", re.I)
OUTLINE_LAYER = re.compile(r"pomieszczenia[_-]?obszar", re.I)
FRAME_LAYER = re.compile(r"xref[_-]?00", re.I)
AREA_LINE = re.compile(r"^(\d+(?:[.,]\d+)?)\s*m(?:2|²|\^2)$", re.I)
LUX_LINE = re.compile(r"^(\d+(?:[.,]\d+)?)\s*(?:lx|lux)$", re.I)
TOKEN = re.compile(rb"<[0-9A-Fa-f]*>|\[[^\]]*\]|/[^\s/<>\[\]()]+|[-+]?\d*\.?\d+|[A-Za-z*']+")


class Drawing:
    def __init__(self, data):
        text = data.decode("latin-1")
        self.objects = {int(m.group(1)): m.group(2) for m in
                        re.finditer(r"(\d+) 0 obj\n(.*?)\nendobj", text, re.S)}
        page = next(b for b in self.objects.values() if re.search(r"/Type /Page\b(?!s)", b))
        box = re.search(r"/MediaBox \[([^\]]*)\]", page).group(1).split()
        self.width, self.height = float(box[2]), float(box[3])
        props = re.search(r"/Properties << (.*?) >>", page).group(1)
        self.layer_of = {res: re.search(r"/Name \((.*?)\)", self.objects[int(num)]).group(1)
                         for res, num in re.findall(r"/(\w+) (\d+) 0 R", props)}
        font = next(b for b in self.objects.values() if "/Subtype /Type0" in b)
        cmap = self._stream(int(re.search(r"/ToUnicode (\d+) 0 R", font).group(1))).decode()
        self.glyphs = {int(src, 16): bytes.fromhex(dst).decode("utf-16-be")
                       for src, dst in re.findall(r"<([0-9A-F]{4})> <([0-9A-F]+)>", cmap)}
        content = int(re.search(r"/Contents (\d+) 0 R", page).group(1))
        self.shapes, self.texts = [], []
        self.segments = 0  # straight and curved pieces, closing sides and rectangle sides
        self._run(self._stream(content))

    def _stream(self, number):
        body = self.objects[number].encode("latin-1")
        start = body.index(b"stream\n") + 7
        length = int(re.search(rb"/Length (\d+)", body).group(1))
        return zlib.decompress(body[start:start + length])

    def _run(self, content):
        layers, stack, subpaths, current = [], [], [], []
        size, tm = 12.0, (0.0, 0.0)
        for tok in TOKEN.findall(content):
            t = tok.decode("latin-1")
            if t[0] in "/<[" or re.match(r"[-+\d.]", t):
                stack.append(t)
                continue
            nums = [float(v) for v in stack if re.match(r"^[-+]?\d*\.?\d+$", v)]
            if t == "BDC":
                layers.append(self.layer_of.get(stack[-1][1:], "") if stack[0] == "/OC" else "")
            elif t == "EMC" and layers:
                layers.pop()
            elif t == "m":
                if len(current) >= 2:
                    subpaths.append(current)
                current = [tuple(nums[:2])]
            elif t == "l":
                self.segments += 1
                current.append(tuple(nums[:2]))
            elif t == "c":
                self.segments += 1
                current.append(tuple(nums[4:6]))
            elif t == "re":
                self.segments += 4
                if len(current) >= 2:
                    subpaths.append(current)
                x, y, w, h = nums[:4]
                current = [(x, y), (x + w, y), (x + w, y + h), (x, y + h), (x, y)]
            elif t == "h" and len(current) >= 2:
                if current[-1] != current[0]:
                    self.segments += 1
                current.append(current[0])
            elif t in ("S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n"):
                if len(current) >= 2:
                    subpaths.append(current)
                if subpaths and t != "n":
                    self.shapes.append((layers[-1] if layers else "", subpaths))
                subpaths, current = [], []
            elif t == "Tf":
                size = nums[0]
            elif t == "Tm":
                tm = tuple(nums[4:6])
            elif t == "Tj":
                codes = bytes.fromhex(stack[-1][1:-1])
                s = "".join(self.glyphs.get(codes[i] << 8 | codes[i + 1], "")
                            for i in range(0, len(codes) - 1, 2))
                if s.strip():
                    self.texts.append((layers[-1] if layers else "", s, tm[0], tm[1], size))
            stack = []


def polygon_area(pts):
    return abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]))) / 2


def inside(pts, x, y, tol=2.0):
    n = len(pts)
    for i in range(n):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
        dx, dy = bx - ax, by - ay
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) /
                                                   (dx * dx + dy * dy)))
        if math.hypot(x - ax - t * dx, y - ay - t * dy) <= tol:
            return True
    hit, j = False, n - 1
    for i in range(n):
        (xi, yi), (xj, yj) = pts[i], pts[j]
        if (y < yi) != (y < yj) and x < xj + (y - yj) * (xi - xj) / (yi - yj):
            hit = not hit
        j = i
    return hit


def outlines(d):
    """Room polygons of the outline layer, closing point dropped."""
    result = []
    for layer, subpaths in d.shapes:
        if OUTLINE_LAYER.search(layer):
            for sp in subpaths:
                pts = list(sp)
                while len(pts) >= 2 and abs(pts[-1][0] - pts[0][0]) < 0.01 and \
                        abs(pts[-1][1] - pts[0][1]) < 0.01:
                    pts.pop()
                if len(pts) >= 3:
                    result.append(pts)
    return result


def label_blocks(d):
    texts = sorted((t for t in d.texts if LABEL_LAYER.search(t[0])), key=lambda t: (-t[3], t[2]))
    blocks = []
    for t in texts:
        size = t[4] if t[4] > 0 else 8
        for b in blocks:
            last = b[-1]
            if abs(t[2] - last[2]) < 6 * size and -0.5 * size < last[3] - t[3] < 3.2 * size:
                b.append(t)
                break
        else:
            blocks.append([t])
    return blocks


def designation(block):
    """(number, name) read from a label block."""
    lines = [t[1].strip() for t in block if t[1].strip()]
    number = name = ""
    for line in lines:
        m = re.match(r"^(?:numer|nr)\s*[:\-]\s*(.+)$", line, re.I)
        if m:
            number = m.group(1).strip()
        m = re.match(r"^(?:opis|nazwa|pomieszczenie)\s*[:\-]\s*(.+)$", line, re.I)
        if m:
            name = m.group(1).strip()
    if number or name:
        return number, name
    plain = " ".join(x for x in lines if not AREA_LINE.match(x) and not LUX_LINE.match(x)).strip()
    kind = LABEL_LAYER.search(block[0][0]).group(1).lower()
    if kind == "numer":
        return plain, ""
    if kind == "nazwa":
        return "", plain
    m = re.match(r"^([A-Za-z]{0,3}[.\-]?\s?\d+[A-Za-z]?)\b", plain)
    return (m.group(1).strip(), plain[m.end():].strip()) if m else ("", plain)


def required_lux(block):
    """The required illuminance a label states, or None."""
    for t in block:
        line = t[1].strip()
        m = re.match(r"^([^:]{1,40}):[ \t]*(.+)$", line)
        if m:
            key = re.sub(r"[^a-z0-9]+", "", m.group(1).lower().translate(
                str.maketrans("ąćęłńóśźż", "acelnoszz")))
            if any(w in key for w in ("natez", "ezal", "oswietl")) or key in ("lux", "lx", "luxy"):
                v = re.search(r"\d+(?:[.,]\d+)?", m.group(2))
                return float(v.group(0).replace(",", ".")) if v else None
        elif LUX_LINE.match(line):
            return float(LUX_LINE.match(line).group(1).replace(",", "."))
    return None


def _best_division(positions, value):
    kept = []
    for p in sorted(positions):
        if not kept or p - kept[-1] > 0.6:
            kept.append(p)
    best = None
    for a, b in zip(kept, kept[1:]):
        per_m = (b - a) / value
        if b - a < 8 or not 0.3 <= per_m <= 20000:
            continue
        for n in STANDARD_SCALES:
            e = abs(PT_PER_M_1_1 / per_m - n) / n
            if e < 0.04 and (best is None or e < best[0]):
                best = (e, n)
    return best and best[1]


def scale(d):
    """(denominator, source) of the drawing's scale: "bar" or "title", or None."""
    frame_texts = [t for t in d.texts if FRAME_LAYER.search(t[0])]
    segments = [sp for layer, sps in d.shapes if FRAME_LAYER.search(layer)
                for sp in sps if len(sp) == 2]
    for layer, text, tx, ty, _ in frame_texts:
        m = re.match(r"^(\d{1,4}(?:[.,]\d{1,3})?)\s*m$", text.strip(), re.I)
        if not m or float(m.group(1).replace(",", ".")) <= 0:
            continue
        value = float(m.group(1).replace(",", "."))
        ticks = [(a[0] + b[0]) / 2 for a, b in segments
                 if abs(b[0] - a[0]) < 0.9 and 1 <= abs(b[1] - a[1]) <= 400 and
                 abs((a[1] + b[1]) / 2 - ty) <= 30]
        n = _best_division(ticks, value)
        if n:
            return n, "bar"
    for _, text, _, _, _ in frame_texts + d.texts:
        m = re.search(r"1\s*:\s*(\d{1,5})", text)
        if m and int(m.group(1)) > 1:
            return int(m.group(1)), "title"
    return None
