/*
 * Runs the operators of PDF content streams and turns them into transformed path outlines and
 * placed text pieces, each tagged with its optional-content layer. przeczytaj pulls values from
 * the lexer into the operand stack of a Stan and hands each operator to wykonaj, which changes the
 * path, the transformation, the layer stack or the text state. Paint operators flush the path
 * through zakonczSciezke, and text operators go through pokazTekst, which joins glyph-by-glyph
 * pieces via dolacz. Form XObjects recurse through formularz into strumien with a fresh Stan but
 * share the font cache, the output lists, the layer counts and the page's form budget.
 */
#include "app/drawing/pdf_tlumacz.h"

#include <cmath>

namespace kelvaro::drawing {

namespace {

// Forms may nest this deep below the page.
constexpr int kMaksGlebokosc = 8;
// Operands kept before an operator; real content never comes near it, hostile content full
// of numbers without operators would otherwise grow the stack with the stream.
constexpr std::size_t kMaksOperandow = 4096;

// Maps a paint operator to a function-local static string, so Stan can keep a pointer to it
// without owning a copy; any operator not listed, including "n", yields the "n" string.
const QString& operatorMalowania(std::string_view op)
{
    static const QString S = QStringLiteral("S"), s = QStringLiteral("s"), f = QStringLiteral("f"),
                         F = QStringLiteral("F"), fg = QStringLiteral("f*"), B = QStringLiteral("B"),
                         Bg = QStringLiteral("B*"), b = QStringLiteral("b"), bg = QStringLiteral("b*"),
                         n = QStringLiteral("n");
    if (op == "S") return S;
    if (op == "s") return s;
    if (op == "f") return f;
    if (op == "F") return F;
    if (op == "f*") return fg;
    if (op == "B") return B;
    if (op == "B*") return Bg;
    if (op == "b") return b;
    if (op == "b*") return bg;
    return n;
}

} // namespace

// Example: m = {2,0,0,2,0,0} (scale by 2) and n = {1,0,0,1,3,4} (move by 3,4) give {2,0,0,2,6,8};
// the origin goes to (3,4) through n, then to (6,8) through m.
Macierz mnoz(const Macierz& m, const Macierz& n)
{
    return {m[0] * n[0] + m[2] * n[1],        m[1] * n[0] + m[3] * n[1],
            m[0] * n[2] + m[2] * n[3],        m[1] * n[2] + m[3] * n[3],
            m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
}

// Graphics and text state of one content run; a form run gets its own Stan, so its q, cm and layer
// changes never reach the caller.
struct Tlumacz::Stan {
    const Zasoby* zasoby = nullptr;
    Macierz ctm = kJednostkowa;
    // CTMs pushed by q and popped by Q.
    std::vector<Macierz> zapisane;
    // Layer stack: entries are names or null; `biezaca` holds, per entry, the index of the
    // last non-empty name at or below it (-1 for none), so the current layer is O(1).
    std::vector<QString> warstwy;
    // Invariant: same length as warstwy. Example: pushing "A", an empty name, then "B" gives
    // biezaca {0, 0, 2}, so the current layer is "B"; after one pop it is "A" again, through the
    // empty entry.
    std::vector<int> biezaca;
    // Finished subpaths of the current path, each a flat x,y list in user space; they are only
    // transformed when painted.
    std::vector<std::vector<double>> sciezki;
    std::vector<double> sciezka;
    // Set by W or W*; the next path end then records nothing and clears the flag.
    bool clip = false;
    const QString* malowanie = &operatorMalowania("S");
    Macierz tm = kJednostkowa;
    double rozmiar = 12;
    const Font* font = nullptr;
    int glebokosc = 0;
    // Operand slots; only the first n are live, and later slots keep their buffers for the lexer
    // to overwrite.
    std::vector<Wartosc> stos;
    std::size_t n = 0;
    // The text a glyph-by-glyph writer is still writing: shown in this text object, followed
    // only by "Td" moves forward along its line, within a glyph's advance of its last piece.
    // SIZE_MAX while it is counted but not kept.
    std::optional<std::size_t> ciag;
    double ciagDalej = 0;    // text-space advance since the last piece
    bool ciagNaLinii = true; // no move off the line since the last piece
    qsizetype ciagZnakow = 0; // characters of the last piece
    double ciagRozmiar = 0;
    QString ciagWarstwa;
    void przerwijCiag() { ciag.reset(); }

    // A missing or non-numeric operand reads as 0, so short operand lists never fail.
    double liczba(std::size_t i) const { return i < n ? stos[i].liczbaLub0() : 0.0; }
    const Wartosc* operand(std::size_t i) const { return i < n ? &stos[i] : nullptr; }
    const Wartosc* ostatni() const { return n ? &stos[n - 1] : nullptr; }
    // With more than six operands the last six are taken; with fewer, the first n fill the matrix
    // from the front and the rest stay 0.
    Macierz szesc() const
    {
        Macierz m{0, 0, 0, 0, 0, 0};
        if (n >= 6) {
            for (std::size_t i = 0; i < 6; ++i)
                m[i] = stos[n - 6 + i].liczbaLub0();
        } else {
            for (std::size_t i = 0; i < n; ++i)
                m[i] = stos[i].liczbaLub0();
        }
        return m;
    }
    QString warstwa() const
    {
        return biezaca.empty() || biezaca.back() < 0 ? QString() : warstwy[static_cast<std::size_t>(biezaca.back())];
    }
    void wlozWarstwe(const QString& w)
    {
        warstwy.push_back(w);
        const int pod = biezaca.empty() ? -1 : biezaca.back();
        biezaca.push_back(w.isEmpty() ? pod : static_cast<int>(warstwy.size() - 1));
    }
    void zdejmijWarstwe()
    {
        if (!warstwy.empty()) {
            warstwy.pop_back();
            biezaca.pop_back();
        }
    }
    // Current point: the last pair of the open subpath, or (0,0) when it is empty.
    std::pair<double, double> punkt() const
    {
        const std::size_t k = sciezka.size();
        return k >= 2 ? std::make_pair(sciezka[k - 2], sciezka[k - 1]) : std::make_pair(0.0, 0.0);
    }
    // A subpath needs two points (four numbers) to be kept, so a lone moveto is dropped.
    void odlozSciezke()
    {
        if (sciezka.size() >= 4)
            sciezki.push_back(sciezka); // a copy of exact size; the buffer keeps its capacity
        sciezka.clear();
    }
    // Flattens a cubic Bézier from the current point into 8 line pieces at t = 1/8 … 1 using
    // Bernstein weights. t = 0 is skipped because the start point is already the last pair, and t
    // = 1 lands exactly on (x3, y3).
    void krzywa(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        const auto [x0, y0] = punkt();
        for (int k = 1; k <= 8; ++k) {
            const double t = k / 8.0;
            const double u = 1 - t;
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            sciezka.push_back(w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3);
            sciezka.push_back(w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3);
        }
    }
};

// The form budget is the larger of 64 MiB and 16 bytes per byte of the document text; for example,
// 10 MB of text allows 160 MB of form content.
Tlumacz::Tlumacz(Dokument& dok, std::vector<PdfKsztalt>& ksztalty, std::vector<PdfTekst>& teksty)
    : dok_(dok), ksztalty_(ksztalty), teksty_(teksty),
      budzetFormularzy_(std::max<std::size_t>(64u << 20, dok.tekst().size() * 16))
{
}

// A fresh Stan keeps a form's state changes local, and the depth cap stops forms that draw
// themselves from recursing without end.
void Tlumacz::strumien(std::string_view tresc, const Zasoby& zasoby, const Macierz& ctm, int glebokosc)
{
    if (glebokosc > kMaksGlebokosc)
        return;
    Stan s;
    s.zasoby = &zasoby;
    s.ctm = ctm;
    s.glebokosc = glebokosc;
    // Sixteen slots to start with; przeczytaj doubles them as needed.
    s.stos.resize(16);
    przeczytaj(s, tresc);
}

void Tlumacz::strona(const std::function<std::optional<std::string>()>& nastepnaTresc, const Zasoby& zasoby)
{
    Stan s;
    s.zasoby = &zasoby;
    s.stos.resize(16);
    // One state over all the page's streams: an operator may follow its operands in the next one.
    while (std::optional<std::string> tresc = nastepnaTresc())
        przeczytaj(s, *tresc);
}

void Tlumacz::przeczytaj(Stan& s, std::string_view tresc)
{
    Lekser lekser(tresc);
    while (true) {
        // The lexer writes straight into the next free slot, so a slot must exist before each
        // read.
        if (s.n == s.stos.size()) {
            if (s.n >= kMaksOperandow) {
                // Keep the newer half; the operators that matter read at most a few values.
                std::move(s.stos.begin() + static_cast<std::ptrdiff_t>(s.n / 2), s.stos.end(), s.stos.begin());
                // Example: at 4096 operands the newest 2048 move to the front and n becomes 2048,
                // while the vector stays at 4096 slots.
                s.n -= s.n / 2;
            } else {
                // Starting from 16, doubling reaches exactly 4096, where the cap above takes over.
                s.stos.resize(s.stos.size() * 2);
            }
        }
        Wartosc& w = s.stos[s.n];
        lekser.nastepny(w);
        // At the end of the text, pending operands stay counted in n, so strona can finish them
        // with the next stream.
        if (w.jestBrak())
            break;
        if (w.jestOp()) {
            wykonaj(s, w.tekst);
            // Operands never outlive their operator, whether it was handled or not.
            s.n = 0;
        } else {
            ++s.n;
        }
    }
}

Tlumacz::Wpis& Tlumacz::wpis(const QString& warstwa)
{
    // Consecutive shapes on one layer skip the hash lookup. The cached pointer stays valid because
    // rehashing an unordered_map does not move its elements.
    if (ostatniWpis_ && warstwa == ostatnia_)
        return *ostatniWpis_;
    auto [it, nowy] = wpisy_.try_emplace(warstwa);
    // The per-layer keep decision is asked only once, when a layer name is first seen.
    if (nowy && zakres_ && zakres_->ksztaltyWarstwy)
        it->second.ksztalty = zakres_->ksztaltyWarstwy(warstwa);
    ostatnia_ = warstwa;
    ostatniWpis_ = &it->second;
    return it->second;
}

bool Tlumacz::policzKsztalt(const QString& warstwa)
{
    // Without a scope, nothing is counted and every shape is kept.
    if (!zakres_)
        return true;
    Wpis& w = wpis(warstwa);
    if (liczniki_)
        ++liczniki_->wszystkichFigur;
    if (liczniki_ && !warstwa.isEmpty()) {
        // SIZE_MAX marks a layer that has no row in the counts yet; shapes with no layer name only
        // add to the total.
        if (w.figur == SIZE_MAX) {
            w.figur = liczniki_->figur.size();
            liczniki_->figur.emplace_back(warstwa, 0);
        }
        ++liczniki_->figur[w.figur].second;
    }
    return w.ksztalty;
}

bool Tlumacz::policzTekst(const QString& warstwa)
{
    if (!zakres_)
        return true;
    Wpis& w = wpis(warstwa);
    if (liczniki_)
        ++liczniki_->wszystkichTekstow;
    if (liczniki_ && !warstwa.isEmpty()) {
        if (w.tekstow == SIZE_MAX) {
            w.tekstow = liczniki_->tekstow.size();
            liczniki_->tekstow.emplace_back(warstwa, 0);
        }
        ++liczniki_->tekstow[w.tekstow].second;
    }
    // Texts are kept or dropped all together, not per layer, but they are still counted per layer.
    return zakres_->teksty;
}

void Tlumacz::zakonczSciezke(Stan& s, bool maluj)
{
    s.odlozSciezke();
    // A clipping path, an end without painting or an empty path records nothing, and only shapes
    // that reach policzKsztalt are counted.
    if (maluj && !s.clip && !s.sciezki.empty() && policzKsztalt(s.warstwa())) {
        const Macierz& m = s.ctm;
        std::vector<std::vector<float>> wynik(s.sciezki.size());
        for (std::size_t k = 0; k < s.sciezki.size(); ++k) {
            const auto& sc = s.sciezki[k];
            auto& w = wynik[k];
            w.resize(sc.size());
            for (std::size_t i = 0; i + 1 < sc.size(); i += 2) {
                const double x = sc[i], y = sc[i + 1];
                // Each point goes through the CTM that is current at paint time, so a cm between
                // building the path and painting it still applies.
                w[i] = static_cast<float>(m[0] * x + m[2] * y + m[4]);
                w[i + 1] = static_cast<float>(m[1] * x + m[3] * y + m[5]);
            }
        }
        ksztalty_.push_back(PdfKsztalt{s.warstwa(), std::move(wynik), *s.malowanie});
    }
    // The path is cleared and the clip flag reset whether or not anything was painted.
    s.sciezki.clear();
    s.clip = false;
}

void Tlumacz::pokazTekst(Stan& s, const QString& tekst)
{
    // A whitespace-only piece never starts a text of its own: it either joins the running one or
    // breaks it.
    if (tekst.trimmed().isEmpty()) {
        // A space glyph of a glyph-by-glyph line belongs to its text.
        if (tekst.isEmpty() || !dolacz(s, tekst))
            s.przerwijCiag();
        return;
    }
    if (dolacz(s, tekst))
        return;
    const QString warstwa = s.warstwa();
    // The chain starts even when this layer's texts are not kept, so the following pieces are
    // absorbed by dolacz instead of each being counted as a separate text.
    s.ciag = SIZE_MAX; // counted but not kept, unless kept below
    s.ciagWarstwa = warstwa;
    s.ciagRozmiar = s.rozmiar;
    s.ciagDalej = 0;
    s.ciagNaLinii = true;
    s.ciagZnakow = tekst.size();
    if (!policzTekst(warstwa))
        return;
    const Macierz& m = s.ctm;
    // The text lands at the origin of the text matrix, mapped through the CTM.
    const double x = m[0] * s.tm[4] + m[2] * s.tm[5] + m[4];
    const double y = m[1] * s.tm[4] + m[3] * s.tm[5] + m[5];
    // Font size is scaled by the length of the CTM's first column: a CTM that scales by 2 turns
    // size 10 into 20, and a zero column leaves the size unscaled. The text matrix's own scale is
    // not applied.
    double skala = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    if (skala == 0)
        skala = 1;
    teksty_.push_back(PdfTekst{warstwa, tekst, x, y, s.rozmiar * skala});
    s.ciag = teksty_.size() - 1;
}

bool Tlumacz::dolacz(Stan& s, const QString& tekst)
{
    // Writers that place every glyph with its own "Td" (Qt, several plotters) would otherwise
    // leave one text per letter, and labels would fall apart.
    if (!s.ciag || !s.ciagNaLinii || s.rozmiar != s.ciagRozmiar)
        return false;
    const double krok = s.ciagDalej;
    const double naZnak = 1.2 * std::abs(s.rozmiar);
    // The summed Td advance must be positive and at most 1.2 × size per character of the last
    // piece. At size 10 after a one-character piece, a move of 6 joins, while a move of 13 or a
    // move backwards does not.
    if (!(krok > 0 && krok <= naZnak * static_cast<double>(std::max<qsizetype>(s.ciagZnakow, 1))))
        return false;
    if (s.ciagWarstwa != s.warstwa())
        return false;
    // A chain that is counted but not kept (SIZE_MAX) absorbs the piece without writing it
    // anywhere.
    if (*s.ciag < teksty_.size())
        teksty_[*s.ciag].tekst += tekst;
    // The next piece is measured from this one.
    s.ciagDalej = 0;
    s.ciagZnakow = tekst.size();
    return true;
}

const Font* Tlumacz::font(long long numer)
{
    // Each font object is parsed once per Tlumacz, and the returned pointers stay valid as the map
    // grows.
    auto it = fonty_.find(numer);
    if (it == fonty_.end())
        it = fonty_.emplace(numer, Font::zObiektu(dok_, numer)).first;
    return &it->second;
}

void Tlumacz::formularz(Stan& s, const std::string& nazwa)
{
    // Only names in the current resources that point to a stream with Subtype Form draw anything;
    // other XObjects and unknown names are skipped.
    const auto it = s.zasoby->obiektyZewnetrzne.find(nazwa);
    if (it == s.zasoby->obiektyZewnetrzne.end())
        return;
    const long long numer = it->second;
    const Wartosc* slownik = dok_.obiekt(numer);
    if (!slownik)
        return;
    const Wartosc* podtyp = slownik->pole("Subtype");
    if (!podtyp || !podtyp->jestNazwa() || podtyp->tekst != "Form")
        return;
    const auto dane = dok_.strumien(numer);
    if (!dane)
        return;
    // Forms reused many times (or drawing themselves) stop once the page's budget is spent;
    // every run costs a little beyond its bytes so that tiny forms are bounded too.
    const std::size_t koszt = dane->size() + 256;
    // Example: a 1000-byte form costs 1256. Once less than that is left, this form and larger ones
    // are skipped, but smaller forms may still run.
    if (koszt > budzetFormularzy_)
        return;
    budzetFormularzy_ -= koszt;
    // The key includes the parent resources because the same form merges differently under
    // different parents. The unique_ptr keeps the merged resources at one address, which nested
    // runs use as part of their own keys.
    auto& zasoby = zasobyFormularzy_[{numer, s.zasoby}];
    if (!zasoby)
        zasoby = std::make_unique<Zasoby>(Zasoby::zeSlownika(dok_, slownik->pole("Resources")).zRodzicem(*s.zasoby));
    Macierz ctm = s.ctm;
    const Wartosc* macierz = slownik->pole("Matrix");
    // Only a six-number Matrix is used, and it applies before the caller's CTM.
    if (macierz && macierz->jestTablica() && macierz->elementy.size() == 6) {
        Macierz m;
        for (std::size_t i = 0; i < 6; ++i)
            m[i] = macierz->elementy[i].liczbaLub0();
        ctm = mnoz(s.ctm, m);
    }
    strumien(*dane, *zasoby, ctm, s.glebokosc + 1);
}

void Tlumacz::wykonaj(Stan& s, std::string_view op)
{
    // Every handled operator has one to three characters.
    if (op.empty() || op.size() > 3)
        return;
    const char c0 = op[0];
    const char c1 = op.size() > 1 ? op[1] : '\0';
    const std::size_t dl = op.size();
    switch (c0) {
    case 'm':
        if (dl == 1) {
            // A moveto ends the previous subpath and starts a new one.
            s.odlozSciezke();
            s.sciezka.push_back(s.liczba(0));
            s.sciezka.push_back(s.liczba(1));
        }
        return;
    case 'l':
        if (dl == 1) {
            s.sciezka.push_back(s.liczba(0));
            s.sciezka.push_back(s.liczba(1));
        }
        return;
    case 'c':
        if (dl == 1)
            s.krzywa(s.liczba(0), s.liczba(1), s.liczba(2), s.liczba(3), s.liczba(4), s.liczba(5));
        else if (op == "cm") {
            s.ctm = mnoz(s.ctm, s.szesc());
            s.przerwijCiag();
        }
        return;
    // v uses the current point as its first control point.
    case 'v':
        if (dl == 1) {
            const auto [x0, y0] = s.punkt();
            s.krzywa(x0, y0, s.liczba(0), s.liczba(1), s.liczba(2), s.liczba(3));
        }
        return;
    // y repeats the end point as its second control point.
    case 'y':
        if (dl == 1)
            s.krzywa(s.liczba(0), s.liczba(1), s.liczba(2), s.liczba(3), s.liczba(2), s.liczba(3));
        return;
    case 'r':
        if (op == "re") {
            s.odlozSciezke();
            const double x = s.liczba(0), y = s.liczba(1), w = s.liczba(2), h = s.liczba(3);
            // A rectangle is one closed subpath of five points that starts and ends at (x, y).
            s.sciezka.assign({x, y, x + w, y, x + w, y + h, x, y + h, x, y});
        }
        return;
    case 'h':
        // h closes the subpath by repeating its first point, and only when the subpath already has
        // a segment.
        if (dl == 1 && s.sciezka.size() >= 4) {
            const double x = s.sciezka[0], y = s.sciezka[1];
            s.sciezka.push_back(x);
            s.sciezka.push_back(y);
        }
        return;
    case 'W':
        if (dl == 1 || op == "W*")
            s.clip = true;
        return;
    case 'S': case 's': case 'F':
        if (dl == 1) {
            s.malowanie = &operatorMalowania(op);
            zakonczSciezke(s, true);
        }
        return;
    // f, f*, B, B*, b and b* paint. Other two-letter or longer words starting with B, such as BT,
    // BDC and BMC, fall through to the checks after the switch.
    case 'f': case 'B': case 'b':
        if (dl == 1 || (dl == 2 && c1 == '*')) {
            s.malowanie = &operatorMalowania(op);
            zakonczSciezke(s, true);
            return;
        }
        break;
    case 'n':
        if (dl == 1) {
            s.malowanie = &operatorMalowania("n");
            // A plain n with no clip records the shape under the operator n; after W it only
            // discards the path.
            zakonczSciezke(s, !s.clip);
        }
        return;
    case 'q':
        if (dl == 1) {
            s.przerwijCiag();
            s.zapisane.push_back(s.ctm);
            // q pushes a copy of the current layer so that Q can pop it; EMC pops the same stack.
            s.wlozWarstwe(s.warstwa());
        }
        return;
    case 'Q':
        if (dl == 1) {
            s.przerwijCiag();
            // A Q without a matching q leaves the CTM unchanged.
            if (!s.zapisane.empty()) {
                s.ctm = s.zapisane.back();
                s.zapisane.pop_back();
            }
            s.zdejmijWarstwe();
        }
        return;
    case 'E':
        if (op == "EMC")
            s.zdejmijWarstwe();
        return;
    case 'D':
        if (op == "Do") {
            const Wartosc* nazwa = s.operand(0);
            if (nazwa && nazwa->jestNazwa())
                formularz(s, nazwa->tekst);
        }
        return;
    case 'T':
        if (op == "Tf") {
            // Tf takes its size from the second operand, and the font changes only when the name
            // is found in the resources.
            s.rozmiar = s.liczba(1);
            const Wartosc* nazwa = s.operand(0);
            if (nazwa && nazwa->jestNazwa()) {
                const auto it = s.zasoby->fonty.find(nazwa->tekst);
                if (it != s.zasoby->fonty.end())
                    s.font = font(it->second);
            }
        } else if (op == "Tm") {
            s.tm = s.szesc();
            s.przerwijCiag();
        } else if (op == "Td" || op == "TD") {
            // TD is handled the same as Td. The x move adds to the joining advance, and any y move
            // blocks joining until a new text starts.
            s.tm = mnoz(s.tm, Macierz{1, 0, 0, 1, s.liczba(0), s.liczba(1)});
            s.ciagDalej += s.liczba(0);
            s.ciagNaLinii = s.ciagNaLinii && s.liczba(1) == 0;
        } else if (op == "Tj") {
            // Tj, ' and " all take the string as their last operand.
            const Wartosc* w = s.ostatni();
            if (w && w->jestCialo())
                pokazTekst(s, s.font ? s.font->odkoduj(w->tekst) : tekstCiala(w->tekst));
        } else if (op == "TJ") {
            const Wartosc* w = s.ostatni();
            if (w && w->jestTablica()) {
                QString t;
                // Numbers in a TJ array are skipped, and the strings are shown as one piece.
                for (const Wartosc& el : w->elementy)
                    if (el.jestCialo())
                        t += s.font ? s.font->odkoduj(el.tekst) : tekstCiala(el.tekst);
                pokazTekst(s, t);
            }
        }
        return;
    case '\'': case '"':
        if (dl == 1) {
            const Wartosc* w = s.ostatni();
            if (w && w->jestCialo())
                pokazTekst(s, s.font ? s.font->odkoduj(w->tekst) : tekstCiala(w->tekst));
        }
        return;
    default:
        break;
    }
    if (op == "BT" || op == "ET") {
        s.przerwijCiag();
        // BT starts each text object at the identity text matrix.
        if (op == "BT")
            s.tm = kJednostkowa;
    } else if (op == "BDC") {
        QString warstwa;
        const Wartosc* tag = s.operand(0);
        const Wartosc* wl = s.operand(1);
        // Only an OC tag names a layer, either through a Properties resource or through an inline
        // dictionary's Name. Any other tag pushes an empty name, which inherits the enclosing
        // layer.
        if (tag && tag->jestNazwa() && tag->tekst == "OC" && wl) {
            if (wl->jestNazwa()) {
                const auto it = s.zasoby->wlasciwosci.find(wl->tekst);
                if (it != s.zasoby->wlasciwosci.end())
                    warstwa = it->second;
            } else if (wl->jestSlownik()) {
                const Wartosc* nazwa = wl->pole("Name");
                if (nazwa && nazwa->jestCialo())
                    warstwa = tekstCiala(nazwa->tekst);
            }
        }
        s.wlozWarstwe(warstwa);
    } else if (op == "BMC") {
        // BMC pushes the current layer so that the matching EMC has an entry to pop.
        s.wlozWarstwe(s.warstwa());
    }
}

} // namespace kelvaro::drawing
