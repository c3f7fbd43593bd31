// The manual is a file anyone can replace: any bytes must parse, and every block's text must
// split into runs that give the text back without their marks.
#include "app/help/markdown.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    const QString tekst =
        tekstInstrukcji(QByteArray(reinterpret_cast<const char*>(dane), static_cast<qsizetype>(rozmiar)));
    const QList<MdBlock> bloki = parseMarkdown(tekst);
    QTextCharFormat baza;
    for (const MdBlock& b : bloki) {
        // Only numbered items and tables carry rows.
        const bool wiersze = b.kind == MdKind::number ? b.rows.size() == 1 && b.rows.first().size() == 1
                             : b.kind == MdKind::table ? !b.rows.isEmpty() && b.text.isEmpty()
                                                       : b.rows.isEmpty();
        if (!wiersze)
            std::abort();
        qsizetype znakow = 0;
        for (const MdSpan& r : mdSpans(b.text, baza)) {
            if (r.tekst.isEmpty())
                std::abort();
            znakow += r.tekst.size();
        }
        if (znakow > b.text.size())
            std::abort();
    }
    (void)liniaWersjiInstrukcji(tekst.left(20));
    return 0;
}
