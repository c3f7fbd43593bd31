// The manual quotes the program's own texts (buttons, menu entries, messages) between the
// Polish quotation marks „ and ”; those marks are kept for screen texts alone, so every
// quotation must be found, character for character, in the program's sources.
#include "app/help/markdown.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString czytaj(const QString& sciezka)
{
    QFile f(sciezka);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

const QString& instrukcja()
{
    static const QString t = czytaj(QStringLiteral(KELVARO_SOURCE_DIR "/assets/doc/instrukcja.md"));
    return t;
}

} // namespace

TEST(InstrukcjaTeksty, EveryQuotedScreenTextIsInTheProgram)
{
    ASSERT_FALSE(instrukcja().isEmpty());
    QString zrodla;
    QDirIterator it(QStringLiteral(KELVARO_SOURCE_DIR "/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        zrodla += czytaj(it.next());
    ASSERT_GT(zrodla.size(), 100000);

    QStringList brak;
    int cytatow = 0;
    auto m = QRegularExpression(QStringLiteral("„([^”\n]*)”")).globalMatch(instrukcja());
    while (m.hasNext()) {
        const QString cytat = m.next().captured(1);
        ++cytatow;
        if (cytat.isEmpty() || !zrodla.contains(cytat))
            brak << cytat;
    }
    EXPECT_TRUE(brak.isEmpty()) << brak.join(QStringLiteral("\n")).toStdString();
    EXPECT_GE(cytatow, 40);
    // An opening mark without its closing one on the same line would hide a text from this check.
    EXPECT_EQ(instrukcja().count(QStringLiteral("„")), instrukcja().count(QStringLiteral("”")));
}

TEST(InstrukcjaTeksty, UsesOnlyTheSubsetTheViewerDraws)
{
    const QList<MdBlock> bloki = parseMarkdown(instrukcja());
    ASSERT_GT(bloki.size(), 50);
    EXPECT_EQ(bloki.first().kind, MdKind::h1);
    for (const MdBlock& b : bloki) {
        QStringList teksty{b.text};
        for (const QStringList& w : b.rows) {
            if (b.kind == MdKind::table) {
                EXPECT_LE(w.size(), b.rows.first().size()) << w.join('|').toStdString();
            }
            teksty += w;
        }
        if (b.kind == MdKind::code)
            continue;
        for (const QString& t : teksty) {
            for (const MdSpan& r : mdSpans(t, {})) {
                if (r.rodzaj != MdRodzajRuchu::zwykly)
                    continue;
                // A leftover mark would show as a stray character: an unclosed run, or
                // Markdown the viewer does not know.
                for (const char* znak : {"**", "`", "](", "__"})
                    EXPECT_FALSE(r.tekst.contains(QLatin1String(znak))) << r.tekst.toStdString();
            }
        }
    }
}
