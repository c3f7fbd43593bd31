// Any bytes through the package passes: they must return a result without crashing, and
// bytes that are no archive must come back unchanged.
#include "app/reports/xlsx_formuly.h"
#include "app/reports/xlsx_marginesy.h"
#include "app/reports/xlsx_outline.h"
#include "app/reports/xlsx_zip.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray wej(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool paczka = otworzPaczke(wej).has_value();
    QByteArray b = pogrupujArkuszeXlsx(wej, {{QStringLiteral("Notatki"), {1, 2, 3}}, {QStringLiteral("Grupy"), {2}}});
    b = ustawMarginesyXlsx(b);
    b = usunOsieroconeRysunkiXlsx(b);
    b = uzupelnijWartosciFormulXlsx(b);
    if (!paczka && b != wej)
        std::abort();
    // the text steps on the raw bytes as if they were a sheet
    const QString xml = QString::fromUtf8(wej);
    (void)podmienMarginesyXml(xml);
    (void)uzupelnijFormulyXml(xml);
    (void)podsumowanieNadSzczegolami(pogrupujWierszeXml(xml, {1, 7}));
    return 0;
}
