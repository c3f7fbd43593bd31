#include "app/help/licencje.h"

namespace {
QList<Licencja>& lista()
{
    static QList<Licencja> l;
    return l;
}
} // namespace

void zarejestrujLicencje()
{
    if (!lista().isEmpty())
        return;
    lista() = {
        {QStringLiteral("Qt 6"), QStringLiteral("GNU LGPL v3")},
        {QStringLiteral("PDFium (w Qt PDF)"), QStringLiteral("BSD-3-Clause / Apache-2.0")},
        {QStringLiteral("qpdf"), QStringLiteral("Apache-2.0")},
        {QStringLiteral("libxlsxwriter"), QStringLiteral("BSD-2-Clause")},
        {QStringLiteral("libzip"), QStringLiteral("BSD-3-Clause")},
        {QStringLiteral("zlib"), QStringLiteral("zlib")},
        {QStringLiteral("JSON for Modern C++"), QStringLiteral("MIT")},
        {QStringLiteral("DejaVu Sans"), QStringLiteral("Bitstream Vera / DejaVu")},
    };
}

const QList<Licencja>& licencje() { return lista(); }
