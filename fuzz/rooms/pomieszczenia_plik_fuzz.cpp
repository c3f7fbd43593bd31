// Rooms exchange files as a take-over reads them: a bad file is refused with its reason, and a
// file that reads is written back and reads again with the same rooms.
#include "app/rooms/pomieszczenia_plik.h"

#include <QDate>
#include <QTime>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlikPomieszczen plik;
    try {
        plik = pomieszczeniaZJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const BladPlikuPomieszczen&) {
        return 0;
    }
    odrzucBrakujaceStrony(plik, 3);
    const PodgladImportu podglad = podgladImportu(plik, 28.35, QStringLiteral("plan.pdf"));
    linieImportu(plik, podglad);
    opisPominietych(plik.pominiete);
    const QByteArray tekst = pomieszczeniaDoJson(plik.pomieszczenia, 0, plik.plan, plik.skalaPtNaMetr,
                                                 QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    const PlikPomieszczen znowu = pomieszczeniaZJson(std::string_view(tekst.constData(), static_cast<size_t>(tekst.size())));
    if (znowu.pomieszczenia.size() != plik.pomieszczenia.size() || znowu.pominiete.razem() != 0)
        std::abort();
    return 0;
}
