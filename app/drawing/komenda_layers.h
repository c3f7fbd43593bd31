#pragma once
// `Kelvaro layers DRAWING.pdf [--json]`: the layers of a drawing, page by page.

#include "app/komendy.h"

#include "app/drawing/pomieszczenia_pdf.h"

#include "app/model/json_dom.h"

namespace kelvaro::drawing {

// The drawing's pages with their sizes and layers as one JSON object.
Json warstwyJakoJson(const PdfRysunek& rysunek, const QString& plik);
// The same as text, one page header and one line per layer.
QString warstwyJakoTekst(const PdfRysunek& rysunek);

} // namespace kelvaro::drawing

Komenda komendaLayers();
