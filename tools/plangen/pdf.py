"""Hand-written PDF 1.7 output: objects with a classic cross-reference table, optional-content
layers, Flate content streams and an embedded TrueType font addressed by glyph id.

Everything is deterministic: the same drawing always gives the same bytes.
"""

import hashlib
import math
import zlib

from ttf import TrueTypeFont

DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def num(v):
    """A number as PDF writes it: at most three decimals, no trailing zeros."""
    if isinstance(v, int):
        return str(v)
    text = "%.3f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def text_string(s):
    """A PDF text string: literal for plain ASCII, UTF-16BE with byte-order mark otherwise."""
    if all(32 <= ord(c) < 127 for c in s):
        return "(" + s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"
    return "<FEFF" + s.encode("utf-16-be").hex().upper() + ">"


class Writer:
    def __init__(self):
        self._bodies = []  # index = object number - 1

    def reserve(self):
        self._bodies.append(None)
        return len(self._bodies)

    def put(self, number, body):
        self._bodies[number - 1] = body if isinstance(body, bytes) else body.encode("latin-1")

    def add(self, body):
        number = self.reserve()
        self.put(number, body)
        return number

    def stream(self, data, extra="", compress=True, number=None):
        if compress:
            data = zlib.compress(data, 9)
            extra = "/Filter /FlateDecode " + extra
        head = "<< %s/Length %d >>\nstream\n" % (extra, len(data))
        body = head.encode("latin-1") + data + b"\nendstream"
        if number is None:
            return self.add(body)
        self.put(number, body)
        return number

    def tobytes(self, root, info):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self._bodies, start=1):
            if body is None:
                raise ValueError("object %d reserved but never written" % i)
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
        digest = hashlib.md5(b"".join(self._bodies)).hexdigest().upper()
        xref_at = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += ("trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R /ID [<%s> <%s>] >>\n"
                "startxref\n%d\n%%%%EOF\n" % (len(offsets) + 1, root, info, digest, digest,
                                             xref_at)).encode("latin-1")
        return bytes(out)


class EmbeddedFont:
    """A Type0 font over a TrueType file; text is written as two-byte glyph ids."""

    def __init__(self, writer, path=DEJAVU_SANS, resource="F1"):
        with open(path, "rb") as f:
            self.ttf = TrueTypeFont(f.read())
        self.writer = writer
        self.resource = resource
        self.number = writer.reserve()
        self.used = {}  # glyph id -> the text it stands for

    def encode(self, text):
        codes = []
        for ch in text:
            gid = self.ttf.glyph(ch)
            self.used.setdefault(gid, ch)
            codes.append("%04X" % gid)
        return "<" + "".join(codes) + ">"

    def width(self, text, size):
        units = sum(self.ttf.advance(self.ttf.glyph(ch)) for ch in text)
        return units * size / self.ttf.units_per_em

    def finish(self, base="DejaVuSans"):
        w = self.writer
        ttf = self.ttf
        gids = sorted(self.used)
        tag = "".join(chr(65 + b % 26) for b in hashlib.sha1(repr(gids).encode()).digest()[:6])
        name = "%s+%s" % (tag, base)
        scale = 1000.0 / ttf.units_per_em
        program = ttf.subset(gids)
        font_file = w.stream(program, "/Length1 %d " % len(program))
        bbox = " ".join(num(round(v * scale)) for v in ttf.bbox)
        descriptor = w.add(
            "<< /Type /FontDescriptor /FontName /%s /Flags 32 /FontBBox [%s] /ItalicAngle %s "
            "/Ascent %d /Descent %d /CapHeight %d /StemV 80 /FontFile2 %d 0 R >>"
            % (name, bbox, num(ttf.italic_angle), round(ttf.ascent * scale),
               round(ttf.descent * scale), round(ttf.cap_height * scale), font_file))
        widths = " ".join("%d [%d]" % (g, round(ttf.advance(g) * scale)) for g in gids)
        cid = w.add(
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /%s "
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
            "/FontDescriptor %d 0 R /DW 1000 /W [%s] /CIDToGIDMap /Identity >>"
            % (name, descriptor, widths))
        to_unicode = w.stream(self._cmap(gids).encode("latin-1"))
        w.put(self.number,
              "<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /Identity-H "
              "/DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>" % (name, cid, to_unicode))

    def _cmap(self, gids):
        lines = ["/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
                 "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
                 "/CMapName /Adobe-Identity-UCS def", "/CMapType 2 def",
                 "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange"]
        mapped = [g for g in gids if g != 0]
        for i in range(0, len(mapped), 100):
            chunk = mapped[i:i + 100]
            lines.append("%d beginbfchar" % len(chunk))
            for g in chunk:
                lines.append("<%04X> <%s>" % (g, self.used[g].encode("utf-16-be").hex().upper()))
            lines.append("endbfchar")
        lines += ["endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"]
        return "\n".join(lines) + "\n"


class Canvas:
    """Content-stream builder in page points, with optional-content layers."""

    def __init__(self, font, layers):
        self.font = font
        self.layers = layers  # name -> resource name, shared by the whole document
        self.ops = []
        self.segments = 0  # straight and curved pieces, rectangles counting four
        self.texts = 0

    def emit(self, op):
        self.ops.append(op)

    def begin_layer(self, name):
        if name not in self.layers:
            self.layers[name] = "oc%d" % (len(self.layers) + 1)
        self.emit("/OC /%s BDC" % self.layers[name])

    def end_layer(self):
        self.emit("EMC")

    def stroke_rgb(self, r, g, b):
        self.emit("%s %s %s RG" % (num(r), num(g), num(b)))

    def fill_rgb(self, r, g, b):
        self.emit("%s %s %s rg" % (num(r), num(g), num(b)))

    def line_width(self, w):
        self.emit("%s w" % num(w))

    def dash(self, pattern=()):
        self.emit("[%s] 0 d" % " ".join(num(v) for v in pattern))

    def move(self, x, y):
        self.emit("%s %s m" % (num(x), num(y)))

    def line(self, x, y):
        self.segments += 1
        self.emit("%s %s l" % (num(x), num(y)))

    def curve(self, x1, y1, x2, y2, x3, y3):
        self.segments += 1
        self.emit(" ".join(num(v) for v in (x1, y1, x2, y2, x3, y3)) + " c")

    def rect(self, x, y, w, h):
        self.segments += 4
        self.emit("%s %s %s %s re" % (num(x), num(y), num(w), num(h)))

    def polygon(self, pts):
        self.move(*pts[0])
        for p in pts[1:]:
            self.line(*p)
        self.segments += 1  # the closing side
        self.emit("h")

    def segment(self, x0, y0, x1, y1):
        self.move(x0, y0)
        self.line(x1, y1)

    def circle(self, cx, cy, r):
        k = 0.5523 * r
        self.move(cx + r, cy)
        self.curve(cx + r, cy + k, cx + k, cy + r, cx, cy + r)
        self.curve(cx - k, cy + r, cx - r, cy + k, cx - r, cy)
        self.curve(cx - r, cy - k, cx - k, cy - r, cx, cy - r)
        self.curve(cx + k, cy - r, cx + r, cy - k, cx + r, cy)
        self.emit("h")

    def paint(self, op):
        self.emit(op)

    def text(self, x, y, size, s, align="left", angle=0.0):
        """One line of text; align is left, center or right of the origin along the baseline."""
        self.texts += 1
        w = self.font.width(s, size)
        shift = {"left": 0.0, "center": w / 2, "right": w}[align]
        c, sn = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        x0, y0 = x - shift * c, y - shift * sn
        self.emit("BT /%s %s Tf %s %s %s %s %s %s Tm %s Tj ET" % (
            self.font.resource, num(size), num(c), num(sn), num(-sn), num(c), num(x0), num(y0),
            self.font.encode(s)))

    def data(self):
        return ("\n".join(self.ops) + "\n").encode("latin-1")


def write_document(path, width, height, draw, title, subject, creation="D:20261130100000+01'00'"):
    """Writes a one-page document; draw(canvas) fills the page. Returns the canvas."""
    w = Writer()
    catalog, pages, page = w.reserve(), w.reserve(), w.reserve()
    font = EmbeddedFont(w)
    layers = {}
    canvas = Canvas(font, layers)
    draw(canvas)
    content = w.stream(canvas.data())
    font.finish()
    ocgs = {name: w.add("<< /Type /OCG /Name %s >>" % text_string(name)) for name in layers}
    refs = " ".join("%d 0 R" % ocgs[n] for n in layers)
    props = " ".join("/%s %d 0 R" % (res, ocgs[n]) for n, res in layers.items())
    w.put(page, "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %s %s] /Resources << "
                "/Font << /%s %d 0 R >> /Properties << %s >> >> /Contents %d 0 R >>"
          % (pages, num(width), num(height), font.resource, font.number, props, content))
    w.put(pages, "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
    w.put(catalog, "<< /Type /Catalog /Pages %d 0 R /OCProperties << /OCGs [%s] "
                   "/D << /Name (Warstwy) /Order [%s] /ON [%s] /OFF [] >> >> >>"
          % (pages, refs, refs, refs))
    info = w.add("<< /Title %s /Subject %s /Creator (Kelvaro plangen) /Producer (Kelvaro plangen) "
                 "/CreationDate (%s) /ModDate (%s) >>"
                 % (text_string(title), text_string(subject), creation, creation))
    data = w.tobytes(catalog, info)
    with open(path, "wb") as f:
        f.write(data)
    return canvas
