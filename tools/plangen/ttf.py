"""Minimal TrueType reader: character map, advance widths, metrics, and a glyph subsetter.

Only what embedding a font into a PDF needs. Glyph ids are kept unchanged by the subsetter
(unused glyphs become empty), so a PDF can address glyphs directly with Identity mapping.
"""

import struct

# Tables the embedded subset keeps; everything else (layout, kerning, names) is dropped.
_KEPT_TABLES = (b"OS/2", b"cmap", b"cvt ", b"fpgm", b"glyf", b"head", b"hhea",
                b"hmtx", b"loca", b"maxp", b"post", b"prep")

# Composite glyph flags.
_ARGS_ARE_WORDS = 0x0001
_HAVE_SCALE = 0x0008
_MORE_COMPONENTS = 0x0020
_HAVE_XY_SCALE = 0x0040
_HAVE_2X2 = 0x0080


class FontError(Exception):
    pass


def _u16(data, off):
    return struct.unpack_from(">H", data, off)[0]


def _i16(data, off):
    return struct.unpack_from(">h", data, off)[0]


def _u32(data, off):
    return struct.unpack_from(">I", data, off)[0]


def _checksum(data):
    padded = data + b"\0" * (-len(data) % 4)
    total = 0
    for (word,) in struct.iter_unpack(">I", padded):
        total = (total + word) & 0xFFFFFFFF
    return total


class TrueTypeFont:
    def __init__(self, data):
        if len(data) < 12 or data[:4] not in (b"\x00\x01\x00\x00", b"true"):
            raise FontError("not a TrueType font")
        self.data = data
        self.tables = {}
        count = _u16(data, 4)
        for i in range(count):
            tag, _, off, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            if off + length > len(data):
                raise FontError("table %r runs past the end of the file" % tag)
            self.tables[tag] = data[off:off + length]
        for tag in (b"head", b"hhea", b"maxp", b"hmtx", b"loca", b"glyf", b"cmap"):
            if tag not in self.tables:
                raise FontError("missing table %r" % tag)
        head = self.tables[b"head"]
        self.units_per_em = _u16(head, 18)
        self.bbox = tuple(_i16(head, 36 + 2 * i) for i in range(4))
        self.long_loca = _i16(head, 50) == 1
        hhea = self.tables[b"hhea"]
        self.ascent = _i16(hhea, 4)
        self.descent = _i16(hhea, 6)
        self.num_hmetrics = _u16(hhea, 34)
        self.num_glyphs = _u16(self.tables[b"maxp"], 4)
        self.cap_height = self.ascent
        os2 = self.tables.get(b"OS/2")
        if os2 is not None and _u16(os2, 0) >= 2 and len(os2) >= 90:
            self.cap_height = _i16(os2, 88)
        post = self.tables.get(b"post")
        self.italic_angle = 0.0
        if post is not None and len(post) >= 8:
            self.italic_angle = struct.unpack_from(">i", post, 4)[0] / 65536.0
        self._widths = self._read_widths()
        self._offsets = self._read_loca()
        self.cmap = self._read_cmap()

    def _read_widths(self):
        hmtx = self.tables[b"hmtx"]
        widths = [_u16(hmtx, 4 * i) for i in range(self.num_hmetrics)]
        last = widths[-1] if widths else 0
        widths.extend([last] * (self.num_glyphs - len(widths)))
        return widths

    def _read_loca(self):
        loca = self.tables[b"loca"]
        n = self.num_glyphs + 1
        if self.long_loca:
            return list(struct.unpack_from(">%dI" % n, loca, 0))
        return [2 * v for v in struct.unpack_from(">%dH" % n, loca, 0)]

    def _read_cmap(self):
        cmap = self.tables[b"cmap"]
        best = None
        for i in range(_u16(cmap, 2)):
            platform, encoding, off = struct.unpack_from(">HHI", cmap, 4 + 8 * i)
            fmt = _u16(cmap, off)
            unicode_table = platform == 0 or (platform == 3 and encoding in (1, 10))
            if not unicode_table:
                continue
            if fmt == 12:
                return self._cmap12(cmap, off)
            if fmt == 4 and best is None:
                best = off
        if best is None:
            raise FontError("no Unicode character map")
        return self._cmap4(cmap, best)

    @staticmethod
    def _cmap4(cmap, off):
        segs = _u16(cmap, off + 6) // 2
        ends = off + 14
        starts = ends + 2 * segs + 2
        deltas = starts + 2 * segs
        ranges = deltas + 2 * segs
        result = {}
        for s in range(segs):
            end, start = _u16(cmap, ends + 2 * s), _u16(cmap, starts + 2 * s)
            delta, roff = _u16(cmap, deltas + 2 * s), _u16(cmap, ranges + 2 * s)
            for code in range(start, end + 1):
                if code == 0xFFFF:
                    continue
                if roff == 0:
                    gid = (code + delta) & 0xFFFF
                else:
                    at = ranges + 2 * s + roff + 2 * (code - start)
                    gid = _u16(cmap, at)
                    if gid:
                        gid = (gid + delta) & 0xFFFF
                if gid:
                    result[code] = gid
        return result

    @staticmethod
    def _cmap12(cmap, off):
        result = {}
        for i in range(_u32(cmap, off + 12)):
            start, end, gid = struct.unpack_from(">III", cmap, off + 16 + 12 * i)
            for code in range(start, end + 1):
                result[code] = gid + code - start
        return result

    def glyph(self, char):
        """Glyph id of a character; 0 (the missing-glyph box) when the font lacks it."""
        return self.cmap.get(ord(char), 0)

    def advance(self, gid):
        return self._widths[gid] if 0 <= gid < self.num_glyphs else 0

    def _glyph_data(self, gid):
        start, end = self._offsets[gid], self._offsets[gid + 1]
        return self.tables[b"glyf"][start:end]

    def _components(self, gid):
        data = self._glyph_data(gid)
        if len(data) < 10 or _i16(data, 0) >= 0:
            return []
        found, pos = [], 10
        while True:
            flags, comp = _u16(data, pos), _u16(data, pos + 2)
            found.append(comp)
            pos += 4 + (4 if flags & _ARGS_ARE_WORDS else 2)
            if flags & _HAVE_SCALE:
                pos += 2
            elif flags & _HAVE_XY_SCALE:
                pos += 4
            elif flags & _HAVE_2X2:
                pos += 8
            if not flags & _MORE_COMPONENTS:
                return found

    def subset(self, gids):
        """Font file holding only the outlines of the given glyphs (and their components)."""
        keep = {0}
        todo = [g for g in gids if 0 <= g < self.num_glyphs]
        while todo:
            g = todo.pop()
            if g in keep and g != 0:
                continue
            keep.add(g)
            todo.extend(c for c in self._components(g) if c not in keep)
        glyf = bytearray()
        loca = []
        for g in range(self.num_glyphs):
            loca.append(len(glyf))
            if g in keep:
                glyf += self._glyph_data(g)
                glyf += b"\0" * (-len(glyf) % 4)
        loca.append(len(glyf))
        tables = {tag: self.tables[tag] for tag in _KEPT_TABLES if tag in self.tables}
        tables[b"glyf"] = bytes(glyf)
        tables[b"loca"] = struct.pack(">%dI" % len(loca), *loca)
        head = bytearray(self.tables[b"head"])
        struct.pack_into(">I", head, 8, 0)  # checkSumAdjustment, fixed below
        struct.pack_into(">h", head, 50, 1)  # long offsets in loca
        tables[b"head"] = bytes(head)
        if b"post" in tables:
            # Version 3 carries no glyph names, which the PDF does not need.
            tables[b"post"] = struct.pack(">I", 0x00030000) + self.tables[b"post"][4:32]
        return _assemble(tables)


def _assemble(tables):
    tags = sorted(tables)
    count = len(tags)
    power = 1
    while power * 2 <= count:
        power *= 2
    header = struct.pack(">IHHHH", 0x00010000, count, power * 16,
                         power.bit_length() - 1, count * 16 - power * 16)
    offset = 12 + 16 * count
    directory, body = bytearray(), bytearray()
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, _checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + directory + body)
    head_at = 12 + 16 * count + sum(len(tables[t]) + (-len(tables[t]) % 4)
                                    for t in tags[:tags.index(b"head")])
    struct.pack_into(">I", font, head_at + 8, (0xB1B0AFBA - _checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)
