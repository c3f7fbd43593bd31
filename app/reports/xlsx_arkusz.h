#pragma once
// The workbook as it is built in memory before the writer encodes it: cells with their
// values, cached formula results and styles, row heights, column widths, merges and the
// rows to be grouped. Rows and columns are 0-based here; group rows are 1-based as in the file.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <variant>
#include <vector>

struct StylKomorki {
    bool dol = false, gora = false, lewo = false, prawo = false; // thin lines where set
    bool pogrubienie = false;
    double rozmiar = 10;
    int obrot = 0;
    std::optional<uint32_t> tlo;   // 0xAARRGGBB
    bool zawijaj = false;
    QString format = QStringLiteral("General");
    bool wysrodkuj = true;         // centred horizontally and vertically
    QString czcionka = QStringLiteral("Arial");
    friend bool operator==(const StylKomorki&, const StylKomorki&) = default;
    // Order for the writer's format cache: every field counts.
    friend bool operator<(const StylKomorki& a, const StylKomorki& b)
    {
        const auto t = [](const StylKomorki& s) {
            return std::tie(s.dol, s.gora, s.lewo, s.prawo, s.pogrubienie, s.rozmiar, s.obrot, s.tlo, s.zawijaj,
                            s.format, s.wysrodkuj, s.czcionka);
        };
        return t(a) < t(b);
    }
};

// A formula with the value it evaluates to, stored as the cell's cached result.
struct Formula {
    QString tekst;                          // without the leading "="
    std::variant<double, QString> wynik;
    friend bool operator==(const Formula&, const Formula&) = default;
};

using WartoscKomorki = std::variant<std::monostate, QString, double, Formula>;

struct Komorka {
    WartoscKomorki wartosc;
    std::optional<StylKomorki> styl;
};

struct Scalenie {
    int r1, c1, r2, c2;
    friend bool operator==(const Scalenie&, const Scalenie&) = default;
};

class Arkusz {
public:
    explicit Arkusz(QString nazwa) : nazwa_(std::move(nazwa)) {}

    const QString& nazwa() const { return nazwa_; }
    void tekst(int r, int c, const QString& t) { miejsce(r, c).wartosc = t; }
    void liczba(int r, int c, double v) { miejsce(r, c).wartosc = v; }
    void formula(int r, int c, Formula f) { miejsce(r, c).wartosc = std::move(f); }
    void styl(int r, int c, const StylKomorki& s) { miejsce(r, c).styl = s; }
    void scal(int r1, int c1, int r2, int c2) { scalenia_.push_back({r1, c1, r2, c2}); }
    void wysokosc(int r, double h) { wysokosci_[r] = h; }
    void szerokosc(int c, double w) { szerokosci_[c] = w; }
    void grupuj(int wiersz1) { grupy_.insert(wiersz1); }

    // The cell at (r, c) when it has a value or a style.
    const Komorka* komorka(int r, int c) const;
    // Every cell with a value or a style, row by row and left to right: f(r, c, komorka).
    template <class F>
    void kazdaKomorka(F&& f) const
    {
        for (size_t r = 0; r < wiersze_.size(); ++r)
            for (size_t c = 0; c < wiersze_[r].size(); ++c)
                if (!pusta(wiersze_[r][c]))
                    f(static_cast<int>(r), static_cast<int>(c), wiersze_[r][c]);
    }
    const std::vector<Scalenie>& scalenia() const { return scalenia_; }
    const std::map<int, double>& wysokosci() const { return wysokosci_; }
    const std::map<int, double>& szerokosci() const { return szerokosci_; }
    const std::set<int>& grupy() const { return grupy_; }
    int ostatniWiersz() const;

private:
    static bool pusta(const Komorka& k) { return !k.styl && std::holds_alternative<std::monostate>(k.wartosc); }
    Komorka& miejsce(int r, int c);

    QString nazwa_;
    // Rows of cells by column; a cell neither written nor styled stays empty. Sheets are filled
    // row by row, so rows and cells mostly grow at their ends.
    std::vector<std::vector<Komorka>> wiersze_;
    size_t szerokosc_ = 0; // the most cells any row has had
    std::vector<Scalenie> scalenia_;
    std::map<int, double> wysokosci_;
    std::map<int, double> szerokosci_;
    std::set<int> grupy_;
};

struct Skoroszyt {
    std::vector<Arkusz> arkusze;
    Arkusz& dodaj(const QString& nazwa) { return arkusze.emplace_back(nazwa); }
};

class BladSkoroszytu : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text of a cell value as a spreadsheet shows it in General format (cached result for formulas).
QString tekstWartosci(const WartoscKomorki& w);
// "A1"-style reference of a 0-based cell.
QString adresKomorki(int r, int c);
QString nazwaKolumny(int c);

// Encodes the workbook with the XLSX writer into `sciezka`; throws BladSkoroszytu.
void zapiszSkoroszyt(const Skoroszyt& skoroszyt, const QString& sciezka);
