#!/usr/bin/env python3
"""Writes the seed inputs of the drawing fuzz targets: small hand-made PDFs and character maps."""
import os
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def pdf(objects, trailer_root=1):
    out = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    for num, body in objects:
        out += b"%d 0 obj\n" % num + body + b"\nendobj\n"
    out += b"trailer\n<< /Root %d 0 R >>\n%%%%EOF\n" % trailer_root
    return out


def stream(d, data, flate=False, raw=False):
    if flate:
        c = zlib.compressobj(9, zlib.DEFLATED, -15 if raw else 15)
        data = c.compress(data) + c.flush()
        d += b" /Filter /FlateDecode"
    return b"<< " + d + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def page_doc(content, resources=b"<< >>", extra=(), flate=False, raw=False):
    return pdf([(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
                (2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
                (3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + resources
                 + b" /Contents 4 0 R >>"),
                (4, stream(b"", content, flate, raw))] + list(extra))


CMAP = (b"/CIDInit /ProcSet findresource begin begincmap\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        b"2 beginbfchar\n<0003> <0020>\n<0024> <0105>\nendbfchar\n"
        b"2 beginbfrange\n<0010> <0015> <0041>\n<0020> <0022> [<0061> <D83DDE00> <>]\nendbfrange\nendcmap end end\n")

seeds = {
    "linie_i_krzywe.pdf": page_doc(b"q 2 0 0 2 0 0 cm 0 0 m 10 0 l 10 10 20 20 30 0 c S 5 5 10 10 re f Q "
                                   b"0 0 m 5 5 v 1 1 9 9 y h b* 0 0 100 100 re W n"),
    "warstwy.pdf": page_doc(
        b"/OC /oc1 BDC q 0 0 m 100 0 l S Q EMC /OC /oc2 BDC BT /F1 10 Tf 2 0 0 2 50 50 Tm (Pok\\363j 1) Tj ET EMC"
        b" /OC <</Name (inline)>> BDC /Fm1 Do EMC",
        b"<< /Properties << /oc1 5 0 R /oc2 6 0 R >> /Font << /F1 7 0 R >> /XObject << /Fm1 9 0 R >> >>",
        [(5, b"<< /Type /OCG /Name (pomieszczenia_obszar) >>"),
         (6, b"<< /Type /OCG /Name <FEFF0062007200610067006F> >>"),
         (7, b"<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode 8 0 R >>"),
         (8, stream(b"", CMAP, True)),
         (9, stream(b"/Subtype /Form /Matrix [1 0 0 1 10 10] /Resources << /XObject << /Fm1 9 0 R >> >>",
                    b"0 0 m 1 1 l S /Fm1 Do", True))]),
    "surowy_deflate.pdf": page_doc(b"0 0 m 100 100 l S BT (A) Tj ET", flate=True, raw=True),
    "strumien_obiektow.pdf": None,
    "dlugosc_posrednia.pdf": pdf([(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
                                  (2, b"<< /Type /Pages /Kids [3 0 R 2 0 R] >>"),
                                  (3, b"<< /Type /Page /Contents [4 0 R 4 0 R] >>"),
                                  (4, b"<< /Length 5 0 R >>\nstream\n0 0 m 9 9 l S\nendstream"),
                                  (5, b"13")]),
    "nie_pdf.bin": b"%PDF\x00\x01\x02 1 0 obj<</Length 99999999999>>stream\nxx",
}

# Objects kept in an object stream: pages tree and page, content compressed.
objs = [(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"), (3, b"<< /Type /Page /Contents 4 0 R >>")]
head, body = b"", b""
for n, o in objs:
    head += b"%d %d " % (n, len(body))
    body += o + b"\n"
seeds["strumien_obiektow.pdf"] = pdf([(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
                                      (4, stream(b"", b"0 0 m 50 50 l S", True, raw=True)),
                                      (9, stream(b"/Type /ObjStm /N 2 /First %d" % len(head), head + body, True))])

for name, data in seeds.items():
    with open(os.path.join(here, "corpus_rysunek_pdf", name), "wb") as f:
        f.write(data)

cmaps = {
    "pelna.txt": CMAP,
    "zakres_zawija.txt": b"beginbfrange <00FE> <0102> <20FF> <0000> <FFFF> [<41> <42>] endbfrange",
    "bfchar.txt": b"beginbfchar <41> <0042> <0001> <D83D DE00> <zz> <41> endbfchar",
}
for name, data in cmaps.items():
    with open(os.path.join(here, "corpus_cmap", name), "wb") as f:
        f.write(data)
