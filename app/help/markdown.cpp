/*
 * Turns the manual's text into a flat list of blocks and a block's text into styled runs, using
 * hand-written matchers in place of regular expressions. parseMarkdown walks the lines once while
 * keeping two pieces of state: a pending paragraph, whose lines are joined with spaces, and an
 * open code fence. Every line that starts another block first flushes that paragraph. mdSpans
 * scans one string left to right for bold and code runs and emits the plain text between them.
 * tekstInstrukcji decodes the file as UTF-8, or byte by byte through a fixed table when that
 * fails.
 */
#include "app/help/markdown.h"

#include <QStringDecoder>

#include <array>

namespace {

// The whitespace of the line patterns: ASCII only, as a regular expression's \s is.
bool bialy(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}

// ASCII digits only, unlike QChar::isDigit, which also accepts other scripts' digits.
bool cyfra(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// "^(\d+)\.\s+(.*)$" on a trimmed line.
bool pozycjaNumerowana(const QString& t, QString* numer = nullptr, QString* reszta = nullptr)
{
    // Example: "12. Start" gives numer "12" and reszta "Start". "12.Start" and "12." fail because
    // a whitespace character must follow the dot.
    qsizetype i = 0;
    while (i < t.size() && cyfra(t[i]))
        ++i;
    if (i == 0 || i + 1 >= t.size() || t[i] != u'.' || !bialy(t[i + 1]))
        return false;
    qsizetype j = i + 1;
    while (j < t.size() && bialy(t[j]))
        ++j;
    if (numer)
        *numer = t.left(i);
    if (reszta)
        *reszta = t.mid(j);
    return true;
}

// "^\|?[\s:\-|]+\|[\s:\-|]*$": only those characters, and a bar after the first character.
bool wierszSeparatora(const QString& t)
{
    // Set only by a bar at index 1 or later, so "|---" is rejected while "---|" and "|:--|--|"
    // pass; any other character rejects the line at once.
    bool kreskaDalej = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'|') {
            if (i >= 1)
                kreskaDalej = true;
        } else if (c != u':' && c != u'-' && !bialy(c)) {
            return false;
        }
    }
    return kreskaDalej;
}

QStringList komorki(const QString& linia)
{
    // Each outer bar is dropped once, so "| a | b |" gives ["a", "b"] while "a||b" keeps an empty
    // middle cell.
    QString t = linia.trimmed();
    if (t.startsWith(u'|'))
        t.remove(0, 1);
    if (t.endsWith(u'|'))
        t.chop(1);
    QStringList wynik = t.split(u'|');
    for (QString& k : wynik)
        k = k.trimmed();
    return wynik;
}

QString bezKoncowychSpacji(const QString& s)
{
    qsizetype n = s.size();
    // Uses QChar::isSpace, which is Unicode-wide, unlike bialy; it also strips the trailing \r of
    // a lone-CR line.
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

bool kontynuowalny(MdKind k)
{
    // Headings, dividers, code and tables never take continuation lines.
    return k == MdKind::bullet || k == MdKind::number || k == MdKind::text || k == MdKind::quote;
}

} // namespace

QList<MdBlock> parseMarkdown(const QString& wejscie)
{
    QString calosc = wejscie;
    // CRLF becomes LF before splitting, so no line of a Windows file keeps a trailing \r.
    calosc.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList linie = calosc.split(u'\n');

    QList<MdBlock> wynik;
    bool wKodzie = false;
    QStringList linieKodu;
    QStringList akapit;
    // Emits the gathered paragraph lines as one text block, joined by single spaces, and resets
    // the gathering.
    auto zamknijAkapit = [&] {
        if (akapit.isEmpty())
            return;
        wynik.append({MdKind::text, akapit.join(u' '), {}});
        akapit.clear();
    };

    qsizetype i = 0;
    while (i < linie.size()) {
        const QString& surowa = linie[i++];
        const QString linia = surowa.trimmed();

        // A fence line toggles code mode, and anything after the backticks, such as a language
        // name, is ignored.
        if (linia.startsWith(QLatin1String("```"))) {
            if (!wKodzie) {
                zamknijAkapit();
                wKodzie = true;
            } else {
                wynik.append({MdKind::code, linieKodu.join(u'\n'), {}});
                linieKodu.clear();
                wKodzie = false;
            }
            continue;
        }
        if (wKodzie) {
            // Code keeps its leading indentation; only trailing whitespace is cut.
            linieKodu.append(bezKoncowychSpacji(surowa));
            continue;
        }
        // A blank line only ends the paragraph and produces no block of its own.
        if (linia.isEmpty()) {
            zamknijAkapit();
            continue;
        }
        if (linia == QLatin1String("---") || linia == QLatin1String("***")) {
            zamknijAkapit();
            wynik.append({MdKind::divider, {}, {}});
            continue;
        }
        // An indented line carries on the item or paragraph above it. While a paragraph is
        // still being gathered it joins that paragraph, not a block written before it.
        if (surowa.startsWith(QLatin1String("  ")) && !wynik.isEmpty() && akapit.isEmpty() &&
            !linia.startsWith(QLatin1String("- ")) && !linia.startsWith(QLatin1String("* ")) &&
            !linia.startsWith(u'#') && !linia.startsWith(u'>') && !linia.contains(u'|') &&
            !pozycjaNumerowana(linia) && kontynuowalny(wynik.last().kind)) {
            // Example: "- item" followed by "  more" yields one bullet "item more". The exclusions
            // keep an indented "- x", "# x", "> x", table row or "2. x" as a block of its own.
            MdBlock& ostatni = wynik.last();
            ostatni.text += u' ';
            ostatni.text += linia;
            continue;
        }
        // Headings need a space after the hashes, so "#x" stays paragraph text.
        if (linia.startsWith(QLatin1String("### "))) {
            zamknijAkapit();
            wynik.append({MdKind::h3, linia.mid(4), {}});
            continue;
        }
        if (linia.startsWith(QLatin1String("## "))) {
            zamknijAkapit();
            wynik.append({MdKind::h2, linia.mid(3), {}});
            continue;
        }
        if (linia.startsWith(QLatin1String("# "))) {
            zamknijAkapit();
            wynik.append({MdKind::h1, linia.mid(2), {}});
            continue;
        }
        if (linia.startsWith(QLatin1String("> "))) {
            zamknijAkapit();
            wynik.append({MdKind::quote, linia.mid(2), {}});
            continue;
        }
        if (linia.startsWith(QLatin1String("- ")) || linia.startsWith(QLatin1String("* "))) {
            zamknijAkapit();
            wynik.append({MdKind::bullet, linia.mid(2), {}});
            continue;
        }
        QString numer, reszta;
        if (pozycjaNumerowana(linia, &numer, &reszta)) {
            zamknijAkapit();
            // The number is kept as written (for example "07") as the only cell of the block's one
            // row.
            wynik.append({MdKind::number, reszta, {QStringList{numer}}});
            continue;
        }
        // A table starts only when this line has a bar and the next line is a separator row. The
        // separator is consumed and not stored, and rows follow until a blank line or a line
        // without a bar.
        if (linia.contains(u'|') && i < linie.size() && linie[i].contains(u'|') && wierszSeparatora(linie[i].trimmed())) {
            zamknijAkapit();
            MdBlock tabela{MdKind::table, {}, {komorki(linia)}};
            ++i;
            while (i < linie.size()) {
                const QString nastepna = linie[i].trimmed();
                if (nastepna.isEmpty() || !nastepna.contains(u'|'))
                    break;
                tabela.rows.append(komorki(nastepna));
                ++i;
            }
            wynik.append(std::move(tabela));
            continue;
        }
        akapit.append(linia);
    }
    // An unclosed fence still yields its code if it gathered lines; an empty unclosed fence
    // produces nothing.
    if (wKodzie && !linieKodu.isEmpty())
        wynik.append({MdKind::code, linieKodu.join(u'\n'), {}});
    zamknijAkapit();
    return wynik;
}

QList<MdSpan> mdSpans(const QString& s, const QTextCharFormat& bazowy)
{
    QTextCharFormat gruby = bazowy;
    gruby.setFontWeight(700);
    QTextCharFormat kod = bazowy;
    kod.setFontFamilies({QStringLiteral("monospace")});
    kod.setFontFixedPitch(true);
    kod.setFontStyleHint(QFont::Monospace);
    // The code background is the base text colour, or black when the format sets none, at 8 %
    // opacity.
    QColor tlo = bazowy.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : bazowy.foreground().color();
    tlo.setAlphaF(0.08f);
    kod.setBackground(tlo);

    QList<MdSpan> wynik;
    const qsizetype n = s.size();
    qsizetype poczatekZwyklego = 0;
    // Below these positions no bold or code run can start any more (their search already
    // ran past them), which keeps one pass linear on long lines.
    qsizetype gruboOd = 0;
    qsizetype kodOd = 0;
    auto dodaj = [&](qsizetype od, qsizetype ile, MdRodzajRuchu r, const QTextCharFormat& f) {
        if (ile > 0)
            wynik.append({s.mid(od, ile), r, f});
    };

    qsizetype i = 0;
    while (i < n) {
        if (i >= gruboOd && s[i] == u'*' && i + 1 < n && s[i + 1] == u'*') {
            // Shortest run of at least one character within the line.
            qsizetype koniec = -1;
            qsizetype k = i + 2;
            for (; k < n; ++k) {
                if (s[k] == u'\n')
                    break;
                // k >= i + 3 demands at least one character inside, so "****" is no empty bold
                // run, and a newline ends the search. Example: "a **b** c" gives plain "a ", bold
                // "b", plain " c".
                if (k >= i + 3 && s[k] == u'*' && k + 1 < n && s[k + 1] == u'*') {
                    koniec = k;
                    break;
                }
            }
            if (koniec >= 0) {
                dodaj(poczatekZwyklego, i - poczatekZwyklego, MdRodzajRuchu::zwykly, bazowy);
                dodaj(i + 2, koniec - i - 2, MdRodzajRuchu::pogrubiony, gruby);
                i = koniec + 2;
                poczatekZwyklego = i;
                continue;
            }
            // With no closing marker the opening asterisks fall through to the code check and then
            // stay plain text.
            gruboOd = k;
        }
        if (i >= kodOd && s[i] == u'`') {
            const qsizetype k = s.indexOf(u'`', i + 1);
            if (k < 0) {
                // No later backtick exists, so no code run can start anywhere after this point.
                kodOd = n;
            } else if (k > i + 1) {
                dodaj(poczatekZwyklego, i - poczatekZwyklego, MdRodzajRuchu::zwykly, bazowy);
                dodaj(i + 1, k - i - 1, MdRodzajRuchu::kod, kod);
                i = k + 1;
                poczatekZwyklego = i;
                continue;
            }
        }
        ++i;
    }
    // Whatever follows the last run is emitted as plain text, and an empty string yields no spans.
    dodaj(poczatekZwyklego, n - poczatekZwyklego, MdRodzajRuchu::zwykly, bazowy);
    return wynik;
}

QString liniaWersjiInstrukcji(const QString& wersja)
{
    // Example: "2.1" gives "Wersja: 2.1" and "beta" stays "beta"; isDigit here accepts any Unicode
    // digit.
    if (wersja.isEmpty())
        return {};
    return wersja.at(0).isDigit() ? QStringLiteral("Wersja: ") + wersja : wersja;
}

QString tekstInstrukcji(const QByteArray& bajty)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString tekst = utf8.decode(bajty);
    // One invalid sequence anywhere sends the whole file down the single-byte path, so the two
    // decodings are never mixed.
    if (!utf8.hasError())
        return tekst;
    static constexpr std::array<char16_t, 128> kGorna = {
        0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A,
        0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
        0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
        0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
        0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
        0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
        0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
        0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
        0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
        0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
    };
    // One QChar per byte: bytes below 0x80 keep their code, and higher bytes are looked up in the
    // table at b - 0x80.
    tekst.resize(bajty.size());
    QChar* w = tekst.data();
    for (qsizetype i = 0; i < bajty.size(); ++i) {
        const auto b = static_cast<unsigned char>(bajty[i]);
        w[i] = b < 0x80 ? QChar(b) : QChar(kGorna[b - 0x80]);
    }
    return tekst;
}
