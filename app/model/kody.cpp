/*
 * Reads, normalizes and writes the "#KOD_number=value" entries that notes carry, and keeps a
 * counter per code for the next free number. Two scanners find entries. The wzWpisKodu pattern
 * takes Polish capitals, a number that may have a fraction, and the rest of the line as the value;
 * it feeds wpisyKodow, widokNotatki and the type counts. The hand-written wpisyInstalacji also
 * takes digits, "_", "." and "-" in codes and blanks before "="; it feeds KodStan::scalNotatki.
 * Numbers are reduced to their digits and padded to three by fmtKodNumer, so "1.2" and "12" both
 * become "012", and KodStan counters only ever rise.
 */
#include "app/model/kody.h"

#include <algorithm>
#include <limits>

// Groups: 1 the code, 2 the number (a fraction with "." or "," allowed), 3 the rest of the line as
// the value.
const char* const kRegexWpisKodu = "#([A-ZĄĆĘŁŃÓŚŹŻ]+)_(\\d+(?:[.,]\\d+)?)=([^\\n]*)";

const QRegularExpression& wzWpisKodu()
{
    // A static local, so the pattern is compiled once on first use and shared by every caller.
    static const QRegularExpression wz(QString::fromUtf8(kRegexWpisKodu));
    return wz;
}

namespace {

const QRegularExpression& wzKodZKropka()
{
    // Unlike wzWpisKodu, this needs at least one fraction part, so only entries like "#ROZ_1.2="
    // match and kanonizujKody leaves whole numbers alone.
    static const QRegularExpression wz(
        QString::fromUtf8("#([A-ZĄĆĘŁŃÓŚŹŻ][A-Z0-9ĄĆĘŁŃÓŚŹŻ_.\\-]*)_(\\d+(?:[.,]\\d+)+)="));
    return wz;
}

// Installation entries "#KOD_12 =" of a text, in the order and with the parts the pattern
// #([A-Z0-9][A-Z0-9_.\-]*)_(\d{1,5})\s*= finds them, matched by hand: a plan opens with every
// note scanned, and this runs far faster than the pattern engine.
template <typename F>
void wpisyInstalacji(QStringView t, F&& f)
{
    const auto wKodzie = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.' || c == u'-';
    };
    const auto cyfra = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto odstep = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    const qsizetype n = t.size();
    const char16_t* const d = t.utf16();
    qsizetype i = t.indexOf(u'#');
    while (i >= 0 && i + 1 < n) {
        qsizetype koniec = -1;
        const char16_t pierwszy = d[i + 1];
        // A code starts with a capital A-Z or a digit; zasieg then stops at the first character no
        // code may hold.
        if ((pierwszy >= u'A' && pierwszy <= u'Z') || cyfra(pierwszy)) {
            qsizetype zasieg = i + 2;
            while (zasieg < n && wKodzie(d[zasieg]))
                ++zasieg;
            // The longest code first: its end is an underscore, then one to five digits, blanks, "=".
            for (qsizetype j = zasieg - 1; j >= i + 2 && koniec < 0; --j) {
                if (d[j] != u'_')
                    continue;
                qsizetype k = j + 1;
                // The scan stops at six digits, since six already fails the one-to-five check
                // below.
                while (k < n && k - j - 1 < 6 && cyfra(d[k]))
                    ++k;
                const qsizetype cyfr = k - j - 1;
                if (cyfr < 1 || cyfr > 5)
                    continue;
                qsizetype r = k;
                while (r < n && odstep(d[r]))
                    ++r;
                if (r < n && d[r] == u'=') {
                    // Example: "#ROZ_A_12 =" gives f("ROZ_A", 12). The five-digit cap keeps toInt
                    // within int, and koniec past "=" makes the search resume after this entry.
                    f(t.sliced(i + 1, j - i - 1), t.sliced(j + 1, cyfr).toInt());
                    koniec = r + 1;
                }
            }
        }
        i = t.indexOf(u'#', koniec >= 0 ? koniec : i + 1);
    }
}

QString tylkoCyfry(const QString& t)
{
    QString out;
    out.reserve(t.size());
    for (QChar c : t)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

// The integer of a digit string; none when empty or beyond 64 bits.
std::optional<qint64> liczbaCyfr(const QString& cyfry)
{
    if (cyfry.isEmpty())
        return std::nullopt;
    qint64 v = 0;
    for (QChar c : cyfry) {
        const int d = c.unicode() - u'0';
        // The bound is tested before multiplying, so v * 10 + d never passes the qint64 maximum:
        // "9223372036854775808" gives none. The input must hold digits only, as tylkoCyfry yields.
        if (v > (std::numeric_limits<qint64>::max() - d) / 10)
            return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

QString numerWpisu(const QString& grupa)
{
    // All digits of the group are joined, so "1.2" gives "012"; a number too long for 64 bits
    // keeps the group as written.
    if (auto n = liczbaCyfr(tylkoCyfry(grupa)))
        return fmtKodNumer(*n);
    return grupa;
}

} // namespace

const QStringList& typyInstalacji()
{
    static const QStringList typy{QStringLiteral("ROZ"), QStringLiteral("IZP"), QStringLiteral("IZO"),
                                  QStringLiteral("RCD"), QStringLiteral("OOG"), QStringLiteral("OAW"),
                                  QStringLiteral("OOZ"), QStringLiteral("ODGROM"), QStringLiteral("UZIOM")};
    return typy;
}

QString fmtKodNumer(qint64 n)
{
    // Zero-padded to at least three characters: 7 gives "007", while 1234 stays "1234".
    return QString::number(n).rightJustified(3, u'0');
}

std::optional<qint64> numerZPola(const QString& t)
{
    return liczbaCyfr(tylkoCyfry(t));
}

QString normNumerKodu(const QString& t)
{
    if (auto n = liczbaCyfr(tylkoCyfry(t)))
        return fmtKodNumer(*n);
    return t;
}

// An entry number with a fraction ("_1.2=") needs a digit, "." or ",", digit somewhere; most
// texts have none, and every opened note passes here.
static bool maCyfreZKropka(const QString& text)
{
    auto cyfra = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // Starts at 1 and stops before the last character, so both neighbours exist.
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if ((text[i] == u'.' || text[i] == u',') && cyfra(text[i - 1]) && cyfra(text[i + 1]))
            return true;
    return false;
}

QString kanonizujKody(const QString& text)
{
    // These cheap checks skip the pattern engine for almost every text.
    if (!text.contains(u'#') || !maCyfreZKropka(text))
        return text;
    QString out;
    qsizetype poz = 0;
    auto it = wzKodZKropka().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const auto n = liczbaCyfr(tylkoCyfry(m.captured(2)));
        // A match whose number overflows stays in place: poz does not move, so its text is copied
        // with the next stretch.
        if (!n)
            continue;
        out += QStringView(text).mid(poz, m.capturedStart() - poz);
        // "#ROZ_1.2=" becomes "#ROZ_012=".
        out += u'#' + m.captured(1) + u'_' + fmtKodNumer(*n) + u'=';
        poz = m.capturedEnd();
    }
    // No match was rewritten, so the original string is returned as it is.
    if (poz == 0)
        return text;
    out += QStringView(text).mid(poz);
    return out;
}

QList<WpisKodu> wpisyKodow(const Note& note)
{
    QList<WpisKodu> wpisy;
    QSet<QString> widziane;
    if (note.text.contains(u'#')) {
        auto it = wzWpisKodu().globalMatch(note.text);
        while (it.hasNext()) {
            const auto m = it.next();
            // The same code with the same normalized number counts once, and the first value wins:
            // "#ROZ_1=a" then "#ROZ_001=b" keeps "a".
            WpisKodu w{m.captured(1), numerWpisu(m.captured(2)), m.captured(3).trimmed()};
            const QString klucz = w.kod + u'_' + w.numer;
            if (widziane.contains(klucz))
                continue;
            widziane.insert(klucz);
            wpisy.append(std::move(w));
        }
    }
    // The oog field adds an OOG entry with no value, but only when it holds digits and the text
    // has no OOG entry of that number.
    if (note.oog) {
        const QString numer = normNumerKodu(*note.oog);
        if (liczbaCyfr(tylkoCyfry(*note.oog)) && !widziane.contains(QStringLiteral("OOG_") + numer))
            wpisy.append(WpisKodu{QStringLiteral("OOG"), numer, QString()});
    }
    return wpisy;
}

QString fmtInstalacja(const QString& nazwa)
{
    const QString duze = nazwa.trimmed().toUpper();
    static const QString polskie = QString::fromUtf8("ĄĆĘŁŃÓŚŹŻ");
    static const QString zwykle = QStringLiteral("ACELNOSZZ");
    QString out;
    out.reserve(duze.size());
    // wPrzerwie turns each run of disallowed characters into one "_"; underscores in the input are
    // allowed characters and are kept as they are.
    bool wPrzerwie = false;
    for (QChar c : duze) {
        const qsizetype i = polskie.indexOf(c);
        if (i >= 0)
            c = zwykle[i];
        const bool dozwolony = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                               c == u'.' || c == u'-';
        if (dozwolony) {
            out += c;
            wPrzerwie = false;
        } else if (!wPrzerwie) {
            out += u'_';
            wPrzerwie = true;
        }
    }
    qsizetype a = 0;
    qsizetype b = out.size();
    while (a < b && out[a] == u'_')
        ++a;
    while (b > a && out[b - 1] == u'_')
        --b;
    // Example: " oś. łąka 2 " gives "OS._LAKA_2". The cut to 24 characters comes after the edges
    // are trimmed.
    return out.mid(a, b - a).left(24);
}

bool kodMaPomiarSwiatla(const QString& kod)
{
    const QString k = kod.trimmed().toUpper();
    return k == u"OOG" || k == u"OAW" || k == u"OOZ";
}

QString dopiszKod(const QString& text, const QString& kod, qint64 n, const std::optional<QString>& wartosc)
{
    const QString wpis = u'#' + kod.trimmed() + u'_' + fmtKodNumer(n) + u'=' + wartosc.value_or(QString());
    if (text.isEmpty())
        return wpis + u'\n';
    // The entry always starts on its own line and ends with a newline.
    return text + (text.endsWith(u'\n') ? QString() : QStringLiteral("\n")) + wpis + u'\n';
}

QString typNotatki(const Note& note)
{
    const auto wpisy = wpisyKodow(note);
    // The type is the first entry's code, which may be the OOG entry added from the oog field.
    return wpisy.isEmpty() ? QString() : wpisy.first().kod.trimmed().toUpper();
}

bool notatkaWidoczna(const Note& note, const QSet<QString>& ukryteTypy)
{
    if (ukryteTypy.isEmpty())
        return true;
    const QString typ = typNotatki(note);
    return typ.isEmpty() || !ukryteTypy.contains(typ);
}

QList<QPair<QString, int>> liczbaNotatekWgTypu(const QList<Note>& notes)
{
    QMap<QString, int> liczby;
    for (const Note& n : notes)
        ++liczby[typNotatki(n)];
    QList<QPair<QString, int>> wynik;
    // Order: known types as typyInstalacji lists them, then other types in QMap key order, then
    // the untyped count last.
    for (const QString& t : typyInstalacji())
        if (liczby.value(t) > 0)
            wynik.append({t, liczby.value(t)});
    for (auto it = liczby.cbegin(); it != liczby.cend(); ++it)
        if (!it.key().isEmpty() && !typyInstalacji().contains(it.key()))
            wynik.append({it.key(), it.value()});
    if (liczby.value(QString()) > 0)
        wynik.append({QString(), liczby.value(QString())});
    return wynik;
}

QString odmianaNotatek(qint64 n)
{
    if (n == 1)
        return QStringLiteral("1 notatka");
    const qint64 a = n < 0 ? -n : n;
    const qint64 jednosci = a % 10;
    const qint64 dziesiatki = a % 100;
    // Polish plural: final digits 2–4 take "notatki" except 12–14, so 22 gives "22 notatki", 12
    // gives "12 notatek" and 0 gives "0 notatek".
    const bool notatki = jednosci >= 2 && jednosci <= 4 && !(dziesiatki >= 12 && dziesiatki <= 14);
    return QString::number(n) + (notatki ? QStringLiteral(" notatki") : QStringLiteral(" notatek"));
}

QString widokNotatki(const QString& text)
{
    QString out;
    qsizetype poz = 0;
    auto it = wzWpisKodu().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(poz, m.capturedStart() - poz);
        const QString wartosc = m.captured(3).trimmed();
        // The "#" is dropped, and the value follows " = " only when it is not empty: "#ROZ_1.2= x"
        // reads "ROZ_012 = x".
        out += m.captured(1) + u'_' + normNumerKodu(m.captured(2));
        if (!wartosc.isEmpty())
            out += QStringLiteral(" = ") + wartosc;
        poz = m.capturedEnd();
    }
    out += QStringView(text).mid(poz);
    return out.trimmed();
}

int KodStan::nastepny(const QString& kod) const
{
    // A code never used starts at 1.
    return liczniki.value(kod, 1);
}

void KodStan::uzyj(const QString& kod, int n)
{
    // n + 1 saturates at the int maximum instead of overflowing.
    const int nowy = n < std::numeric_limits<int>::max() ? n + 1 : n;
    // The counter never goes back: using a number below it leaves it unchanged.
    liczniki[kod] = std::max(liczniki.value(kod, 0), nowy);
    ostatni = kod;
}

void KodStan::wybierz(const QString& kod)
{
    const QString k = kod.trimmed().toUpper();
    // An empty or blank code leaves the last choice as it was.
    if (!k.isEmpty())
        ostatni = k;
}

void KodStan::scalNotatki(const QList<Note>& notes)
{
    for (const Note& note : notes) {
        if (!note.text.contains(u'#'))
            continue;
        wpisyInstalacji(note.text, [this](QStringView kod, int n) {
            // n has at most five digits, so n + 1 cannot overflow. As in uzyj, the counter is only
            // raised, but here ostatni is left untouched.
            const int nast = n + 1;
            auto it = liczniki.find(kod.toString());
            if (it == liczniki.end())
                liczniki.insert(kod.toString(), nast);
            else if (*it < nast)
                *it = nast;
        });
    }
}
