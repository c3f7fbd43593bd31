/*
 * Holds one open plan in memory, keeps every change to it as an undoable command, and decides how
 * each change is saved. Dodaj, Usun and Zastap act on one record list picked by type. Migawka
 * keeps copies of the touched parts from before and after the change, and Scalenie takes in a
 * merged document. SesjaPlanu::wykonaj runs a command, pushes it on the undo stack and saves
 * according to the command's zapis kind: as JSON at once, after a debounce delay, or through a
 * full commit. Commits run one at a time in a chain of links; each link writes the JSON and then
 * hands a snapshot to every attached writer in turn.
 */
#include "app/plan/sesja_planu.h"

#include "app/plan/json_sync.h"
#include "app/plan/plan_pliki.h"

#include <QDir>
#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <stdexcept>

namespace {

QString opis(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// ---- record lists of the document, chosen by type ----
QList<Note>& lista(OtwartyPlan& p, const Note*) { return p.dane.notes; }
QList<Stroke>& lista(OtwartyPlan& p, const Stroke*) { return p.dane.strokes; }
QList<Pomieszczenie>& lista(OtwartyPlan& p, const Pomieszczenie*) { return p.dane.pomieszczenia; }

// Overload resolution on a null pointer of type T picks the list, so a type with no lista overload
// does not compile.
template <typename T>
QList<T>& listaZ(OtwartyPlan& p)
{
    return lista(p, static_cast<const T*>(nullptr));
}

// The counter a new record advances, and the number it is compared with.
void podniesLicznik(OtwartyPlan& p, const Note& n) { p.dane.licznikNotatek = std::max(p.dane.licznikNotatek, n.nr); }
void podniesLicznik(OtwartyPlan& p, const Stroke& s) { p.dane.licznikRysunkow = std::max(p.dane.licznikRysunkow, s.id); }
void podniesLicznik(OtwartyPlan& p, const Pomieszczenie& r)
{
    p.dane.licznikPomieszczen = std::max(p.dane.licznikPomieszczen, r.id);
}

template <typename T>
constexpr unsigned czescZ()
{
    // Any type other than Note and Stroke is treated as Pomieszczenie.
    if constexpr (std::is_same_v<T, Note>)
        return czesc::notatki;
    else if constexpr (std::is_same_v<T, Stroke>)
        return czesc::rysunki;
    else
        return czesc::pomieszczenia;
}

template <typename T>
QString nazwaRekordu()
{
    if constexpr (std::is_same_v<T, Note>)
        return QStringLiteral("notatka");
    else if constexpr (std::is_same_v<T, Stroke>)
        return QStringLiteral("kreska");
    else
        return QStringLiteral("pomieszczenie");
}

// Counters only grow: numbers handed out are never handed out again, also after an undo.
template <typename T>
class Dodaj : public KomendaPlanu {
public:
    explicit Dodaj(T r) : r_(std::move(r)) {}
    QString opis() const override { return QStringLiteral("dodana ") + nazwaRekordu<T>(); }
    unsigned czesci() const override { return czescZ<T>(); }
    void wykonaj(OtwartyPlan& p) override
    {
        // The counter rises to the record's number only if that number is higher. For notes the
        // number is nr, not id: a counter of 7 and a note numbered 9 gives 9.
        listaZ<T>(p).append(r_);
        podniesLicznik(p, r_);
    }
    void cofnij(OtwartyPlan& p) override
    {
        QList<T>& l = listaZ<T>(p);
        // The search runs from the end, since the added record was appended last. Only the last
        // record with that id is removed, and the counter is left where it is.
        for (qsizetype i = l.size() - 1; i >= 0; --i) {
            if (l[i].id == r_.id) {
                l.removeAt(i);
                return;
            }
        }
    }

private:
    T r_;
};

template <typename T>
class Usun : public KomendaPlanu {
public:
    explicit Usun(int64_t id) : id_(id) {}
    QString opis() const override { return QStringLiteral("usunięta ") + nazwaRekordu<T>(); }
    unsigned czesci() const override { return czescZ<T>(); }
    void wykonaj(OtwartyPlan& p) override
    {
        // The list is cleared so that a redo after an undo records the removed records afresh.
        usuniete_.clear();
        QList<T>& l = listaZ<T>(p);
        // i walks the shrinking list while z counts positions in the list as it was. For ids
        // [5,3,5], the first 5 is taken at z=0 with i staying 0, the 3 is kept, and the last 5 is
        // taken at z=2. Every record with the id is removed.
        for (qsizetype i = 0, z = 0; i < l.size(); ++z) {
            if (l[i].id == id_) {
                usuniete_.emplace_back(z, l.takeAt(i));
            } else {
                ++i;
            }
        }
    }
    void cofnij(OtwartyPlan& p) override
    {
        // Places counted in the list as it was, so putting them back in order restores it.
        QList<T>& l = listaZ<T>(p);
        // Records go back in increasing original position: [3] gets a 5 at index 0 and then
        // another at index 2, which gives [5,3,5]. The min turns a position past the current end
        // into an append.
        for (const auto& [gdzie, r] : usuniete_)
            l.insert(std::min(gdzie, l.size()), r);
    }

private:
    int64_t id_;
    std::vector<std::pair<qsizetype, T>> usuniete_;
};

template <typename T>
class Zastap : public KomendaPlanu {
public:
    explicit Zastap(T r) : nowy_(std::move(r)) {}
    QString opis() const override { return QStringLiteral("zmieniona ") + nazwaRekordu<T>(); }
    unsigned czesci() const override { return czescZ<T>(); }
    void wykonaj(OtwartyPlan& p) override
    {
        // This is reset so that, when a redo finds no record with the id, the following undo
        // restores nothing.
        stary_.reset();
        for (T& r : listaZ<T>(p)) {
            // Only the first record with the id is replaced; if there is none, nothing changes.
            if (r.id == nowy_.id) {
                stary_ = r;
                r = nowy_;
                return;
            }
        }
    }
    void cofnij(OtwartyPlan& p) override
    {
        if (!stary_)
            return;
        for (T& r : listaZ<T>(p)) {
            if (r.id == nowy_.id) {
                r = *stary_;
                return;
            }
        }
    }

private:
    T nowy_;
    std::optional<T> stary_;
};

// A scale to save: a value not above 0 is written as "no scale", where none would keep the file's.
std::optional<double> skalaJawna(std::optional<double> s)
{
    return s && *s > 0 ? s : std::optional<double>(0.0);
}

// The touched values of a document, kept whole; lists share their data until changed.
struct Wartosci {
    QList<Note> notes;
    QList<Stroke> strokes;
    QList<Pomieszczenie> pomieszczenia;
    int64_t licznikNotatek = 0;
    int64_t licznikRysunkow = 0;
    int64_t licznikPomieszczen = 0;
    std::optional<double> skala;
    ObrotStron obrot;
    KodStan kody;

    // Only the parts whose bits are set in c are copied; the other fields keep their defaults, and
    // doPlanu given the same bits never writes them back.
    static Wartosci z(const OtwartyPlan& p, unsigned c)
    {
        Wartosci w;
        if (c & czesc::notatki) {
            w.notes = p.dane.notes;
            w.licznikNotatek = p.dane.licznikNotatek;
        }
        if (c & czesc::rysunki) {
            w.strokes = p.dane.strokes;
            w.licznikRysunkow = p.dane.licznikRysunkow;
        }
        if (c & czesc::pomieszczenia) {
            w.pomieszczenia = p.dane.pomieszczenia;
            w.licznikPomieszczen = p.dane.licznikPomieszczen;
        }
        if (c & czesc::skala)
            w.skala = p.dane.skalaPtNaMetr;
        if (c & czesc::obrot)
            w.obrot = p.dane.obrot;
        if (c & czesc::kody)
            w.kody = p.kody;
        return w;
    }
    // Counters stay as high as they got: a number once handed out is not handed out again.
    void doPlanu(OtwartyPlan& p, unsigned c) const
    {
        if (c & czesc::notatki) {
            p.dane.notes = notes;
            p.dane.licznikNotatek = std::max(p.dane.licznikNotatek, licznikNotatek);
        }
        if (c & czesc::rysunki) {
            p.dane.strokes = strokes;
            p.dane.licznikRysunkow = std::max(p.dane.licznikRysunkow, licznikRysunkow);
        }
        if (c & czesc::pomieszczenia) {
            p.dane.pomieszczenia = pomieszczenia;
            p.dane.licznikPomieszczen = std::max(p.dane.licznikPomieszczen, licznikPomieszczen);
        }
        if (c & czesc::skala)
            p.dane.skalaPtNaMetr = skalaJawna(skala);
        if (c & czesc::obrot)
            p.dane.obrot = obrot;
        if (c & czesc::kody)
            p.kody = kody;
    }
};

class Migawka : public KomendaPlanu {
public:
    Migawka(QString opis, unsigned czesci, std::function<void(OtwartyPlan&)> zmiana)
        : opis_(std::move(opis)), czesci_(czesci), zmiana_(std::move(zmiana))
    {
    }
    QString opis() const override { return opis_; }
    unsigned czesci() const override { return czesci_; }
    void wykonaj(OtwartyPlan& p) override
    {
        // The before-values are taken again on each run, so an undo returns to the state just
        // before the latest run.
        przed_ = Wartosci::z(p, czesci_);
        if (zmiana_) {
            zmiana_(p);
            // The first run applies the function and records the result. Dropping the function
            // also frees what it captured, and every later run, which is a redo, writes back the
            // recorded after-values.
            zmiana_ = nullptr;
            po_ = Wartosci::z(p, czesci_);
        } else if (po_) {
            po_->doPlanu(p, czesci_);
        }
    }
    void cofnij(OtwartyPlan& p) override { przed_.doPlanu(p, czesci_); }

private:
    QString opis_;
    unsigned czesci_;
    std::function<void(OtwartyPlan&)> zmiana_;
    Wartosci przed_;
    std::optional<Wartosci> po_;
};

template <typename T>
void wstawLubZastap(OtwartyPlan& p, const QList<T>& nowe, const QList<int64_t>& usun)
{
    QList<T>& l = listaZ<T>(p);
    // Removals come first, so a record that is both removed and listed in nowe ends up appended
    // with its new content.
    if (!usun.isEmpty())
        l.removeIf([&](const T& r) { return usun.contains(r.id); });
    for (const T& r : nowe) {
        // A record with a known id replaces the first record with that id in place, and a new one
        // is appended; either way it raises its counter.
        auto it = std::find_if(l.begin(), l.end(), [&](const T& x) { return x.id == r.id; });
        if (it != l.end())
            *it = r;
        else
            l.append(r);
        podniesLicznik(p, r);
    }
}

// Another copy of the plan taken in: the merged lists (worked out before), the other copy's code
// counters and last code. Saved at once, as one edit.
class Scalenie : public KomendaPlanu {
public:
    Scalenie(PlanDokument po, LicznikiKodow kody, std::optional<QString> kodOstatni)
        : po_(std::move(po)), kody_(std::move(kody)), kodOstatni_(std::move(kodOstatni))
    {
    }
    QString opis() const override { return QStringLiteral("scalenie z inną kopią planu"); }
    unsigned czesci() const override { return czesc::notatki | czesc::rysunki | czesc::pomieszczenia | czesc::kody; }
    RodzajZapisu zapis() const override { return RodzajZapisu::json; }
    void wykonaj(OtwartyPlan& p) override
    {
        przed_ = Wartosci::z(p, czesci());
        // The unreadable records are kept separately, since Wartosci does not hold them.
        nieczytelnePrzed_ = p.dane.nieczytelne;
        const qsizetype notatekPrzed = p.dane.notes.size();
        p.dane.notes = po_.notes;
        p.dane.strokes = po_.strokes;
        p.dane.pomieszczenia = po_.pomieszczenia;
        p.dane.licznikNotatek = std::max(p.dane.licznikNotatek, po_.licznikNotatek);
        p.dane.licznikRysunkow = std::max(p.dane.licznikRysunkow, po_.licznikRysunkow);
        p.dane.licznikPomieszczen = std::max(p.dane.licznikPomieszczen, po_.licznikPomieszczen);
        p.dane.nieczytelne = po_.nieczytelne;
        // For each code key the higher counter wins: 3 here and 5 there gives 5. Keys found only
        // in the other copy are added when their value is above 0.
        for (auto it = kody_.cbegin(); it != kody_.cend(); ++it)
            if (p.kody.liczniki.value(it.key(), 0) < it.value())
                p.kody.liczniki[it.key()] = it.value();
        // The other copy's last code is used only when this copy has none.
        if (p.kody.ostatni.isEmpty() && kodOstatni_)
            p.kody.ostatni = *kodOstatni_;
        // Notes past the old count are passed to scalNotatki. With 4 notes before and 6 after,
        // mid(4) passes the last two; with 3 after, min gives mid(3), which is empty.
        p.kody.scalNotatki(p.dane.notes.mid(std::min(notatekPrzed, p.dane.notes.size())));
    }
    void cofnij(OtwartyPlan& p) override
    {
        // The codes are written back whole, so code counters raised by the merge go back too,
        // while the record counters stay as high as they got.
        przed_.doPlanu(p, czesci());
        p.dane.nieczytelne = nieczytelnePrzed_;
    }

private:
    PlanDokument po_;
    LicznikiKodow kody_;
    std::optional<QString> kodOstatni_;
    Wartosci przed_;
    NieczytelneRekordy nieczytelnePrzed_;
};

} // namespace

// Notes take priority. notatki together with rysunki gives zatwierdz, rysunki, pomieszczenia or
// skala alone gives poRysowaniu, and rotation or codes alone gives json.
RodzajZapisu zapisDlaCzesci(unsigned c)
{
    if (c & czesc::notatki)
        return RodzajZapisu::zatwierdz;
    if (c & (czesc::rysunki | czesc::pomieszczenia | czesc::skala))
        return RodzajZapisu::poRysowaniu;
    return RodzajZapisu::json;
}

std::unique_ptr<KomendaPlanu> dodajNotatke(Note n) { return std::make_unique<Dodaj<Note>>(std::move(n)); }
std::unique_ptr<KomendaPlanu> dodajRysunek(Stroke s) { return std::make_unique<Dodaj<Stroke>>(std::move(s)); }
std::unique_ptr<KomendaPlanu> dodajPomieszczenie(Pomieszczenie p)
{
    return std::make_unique<Dodaj<Pomieszczenie>>(std::move(p));
}
std::unique_ptr<KomendaPlanu> usunNotatke(int64_t id) { return std::make_unique<Usun<Note>>(id); }
std::unique_ptr<KomendaPlanu> usunRysunek(int64_t id) { return std::make_unique<Usun<Stroke>>(id); }
std::unique_ptr<KomendaPlanu> usunPomieszczenie(int64_t id) { return std::make_unique<Usun<Pomieszczenie>>(id); }
std::unique_ptr<KomendaPlanu> zastapNotatke(Note n) { return std::make_unique<Zastap<Note>>(std::move(n)); }
std::unique_ptr<KomendaPlanu> zastapRysunek(Stroke s) { return std::make_unique<Zastap<Stroke>>(std::move(s)); }
std::unique_ptr<KomendaPlanu> zastapPomieszczenie(Pomieszczenie p)
{
    return std::make_unique<Zastap<Pomieszczenie>>(std::move(p));
}

std::unique_ptr<KomendaPlanu> ustawSkale(std::optional<double> ptNaMetr)
{
    return zmianaMigawka(QStringLiteral("skala"), czesc::skala,
                         [ptNaMetr](OtwartyPlan& p) { p.dane.skalaPtNaMetr = skalaJawna(ptNaMetr); });
}

std::unique_ptr<KomendaPlanu> ustawObrot(ObrotStron obrot)
{
    return zmianaMigawka(QStringLiteral("obrót stron"), czesc::obrot,
                         [obrot = std::move(obrot)](OtwartyPlan& p) { p.dane.obrot = obrot; });
}

std::unique_ptr<KomendaPlanu> zastapWiele(ZestawZmian z)
{
    // Only parts with something to change get a bit, so undo and zapomnijHistorie see just those
    // parts. A set that fills only usunRysunki gives czesc::rysunki alone.
    unsigned c = 0;
    if (!z.notatki.isEmpty() || !z.usunNotatki.isEmpty())
        c |= czesc::notatki;
    if (!z.rysunki.isEmpty() || !z.usunRysunki.isEmpty())
        c |= czesc::rysunki;
    if (!z.pomieszczenia.isEmpty() || !z.usunPomieszczenia.isEmpty())
        c |= czesc::pomieszczenia;
    if (z.skala)
        c |= czesc::skala;
    if (z.kody)
        c |= czesc::kody;
    QString o = z.opis.isEmpty() ? QStringLiteral("zmiany") : z.opis;
    // The lambda owns the moved set; an empty list pair leaves its record list unchanged.
    return zmianaMigawka(std::move(o), c, [z = std::move(z)](OtwartyPlan& p) {
        wstawLubZastap(p, z.notatki, z.usunNotatki);
        wstawLubZastap(p, z.rysunki, z.usunRysunki);
        wstawLubZastap(p, z.pomieszczenia, z.usunPomieszczenia);
        if (z.skala)
            p.dane.skalaPtNaMetr = skalaJawna(*z.skala);
        if (z.kody)
            p.kody = *z.kody;
    });
}

std::unique_ptr<KomendaPlanu> zmianaMigawka(QString opis, unsigned czesci, std::function<void(OtwartyPlan&)> zmiana)
{
    return std::make_unique<Migawka>(std::move(opis), czesci, std::move(zmiana));
}

// ---------------------------------------------------------------------------------------------

SesjaPlanu::SesjaPlanu(QString pdfPath, QObject* parent) : QObject(parent), pdfPath_(std::move(pdfPath))
{
    // Each queueInkSave restarts this single-shot timer, so a burst of strokes ends in one commit
    // kDebounceMs after the last stroke.
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, [this] {
        // A commit that ran meanwhile may already have cleared brudny_; in that case nothing is
        // committed.
        if (brudny_)
            commit();
    });
}

SesjaPlanu::~SesjaPlanu()
{
    // zamknijZapisPlanu is called only when the session holds a plan.
    if (plan_)
        zamknijZapisPlanu(pdfPath_);
}

void SesjaPlanu::otworz()
{
    // The old plan is reset first, so if otworzDanePlanu throws, the session holds no plan rather
    // than the old one.
    plan_.reset();
    OtwartyPlan p = otworzDanePlanu(pdfPath_);
    przyjmij(std::move(p));
}

void SesjaPlanu::przyjmij(OtwartyPlan plan)
{
    plan_ = std::move(plan);
}

void SesjaPlanu::otworzDoOdczytu()
{
    plan_.reset();
    plan_ = odczytajDanePlanu(pdfPath_);
}

WynikScalenia SesjaPlanu::scal(PlanDokument inny)
{
    if (!plan_)
        throw std::runtime_error("notatki planu nie zostały wczytane - nic nie scalam");
    // The other copy is numbered as it would be at opening. scalDokumenty works on a copy, so
    // plan_ does not change until the Scalenie command runs.
    ponumerujJakPrzyOtwarciu(inny);
    PlanDokument po = plan_->dane;
    const size_t nieczytelnePrzed = po.nieczytelne.ile();
    const WynikScalenia w = scalDokumenty(po, inny);
    // When nothing is taken in and the unreadable records are unchanged, no undo step is made and
    // nothing is saved.
    if (w.notatek == 0 && w.rysunkow == 0 && w.pomieszczen == 0 && po.nieczytelne.ile() == nieczytelnePrzed)
        return w;
    wykonaj(std::make_unique<Scalenie>(std::move(po), inny.kody, inny.kodOstatni));
    return w;
}

std::shared_ptr<const MigawkaPlanu> SesjaPlanu::migawka() const
{
    if (!plan_)
        return nullptr;
    return std::make_shared<const MigawkaPlanu>(MigawkaPlanu{pdfPath_, *plan_});
}

void SesjaPlanu::wykonaj(std::unique_ptr<KomendaPlanu> k)
{
    if (!plan_)
        throw std::runtime_error("notatki planu nie zostały wczytane - nic nie zapisuję");
    // For json commands the save happens before the command goes on the stack. If the save throws,
    // the command is undone and the error passes on, so both stacks stay as they were.
    k->wykonaj(*plan_);
    const RodzajZapisu r = k->zapis();
    if (r == RodzajZapisu::json) {
        try {
            saveJson();
        } catch (...) {
            k->cofnij(*plan_);
            throw;
        }
    }
    const unsigned c = k->czesci();
    cofniecia_.push_back(std::move(k));
    // A new edit drops everything that could have been redone.
    ponowienia_.clear();
    if (r != RodzajZapisu::json)
        zapiszWedlug(r);
    emit zmieniono(c);
}

QString SesjaPlanu::opisCofniecia() const
{
    return cofniecia_.empty() ? QString() : cofniecia_.back()->opis();
}

QString SesjaPlanu::opisPonowienia() const
{
    return ponowienia_.empty() ? QString() : ponowienia_.back()->opis();
}

unsigned SesjaPlanu::cofnij()
{
    if (!plan_ || cofniecia_.empty())
        return 0;
    auto k = std::move(cofniecia_.back());
    cofniecia_.pop_back();
    k->cofnij(*plan_);
    const unsigned c = k->czesci();
    const RodzajZapisu r = k->zapis();
    ponowienia_.push_back(std::move(k));
    // Unlike wykonaj, a json save failure here is only reported, and the command stays on the
    // stack it moved to.
    zapiszWedlug(r);
    emit zmieniono(c);
    return c;
}

unsigned SesjaPlanu::ponow()
{
    if (!plan_ || ponowienia_.empty())
        return 0;
    auto k = std::move(ponowienia_.back());
    ponowienia_.pop_back();
    k->wykonaj(*plan_);
    const unsigned c = k->czesci();
    const RodzajZapisu r = k->zapis();
    cofniecia_.push_back(std::move(k));
    zapiszWedlug(r);
    emit zmieniono(c);
    return c;
}

void SesjaPlanu::zapomnijHistorie(unsigned czesci)
{
    // Every command touching any of the given parts is dropped from both stacks; czesc::notatki
    // also removes a Scalenie, since Scalenie covers notes.
    const auto dotyczy = [czesci](const std::unique_ptr<KomendaPlanu>& k) { return (k->czesci() & czesci) != 0; };
    std::erase_if(cofniecia_, dotyczy);
    std::erase_if(ponowienia_, dotyczy);
}

void SesjaPlanu::zapiszWedlug(RodzajZapisu r)
{
    switch (r) {
    case RodzajZapisu::json:
        try {
            saveJson();
        } catch (const std::exception& e) {
            emit komunikat(QStringLiteral("Błąd zapisu PDF: ") + opis(e));
        }
        break;
    case RodzajZapisu::poRysowaniu:
        queueInkSave();
        break;
    case RodzajZapisu::zatwierdz:
        commit();
        break;
    }
}

void SesjaPlanu::dolaczPisarza(std::shared_ptr<PisarzPlanu> pisarz)
{
    pisarze_.push_back(std::move(pisarz));
}

void SesjaPlanu::saveJson()
{
    if (!plan_)
        throw std::runtime_error("notatki planu nie zostały wczytane - nic nie zapisuję");
    zapiszOtwartyPlan(pdfPath_, *plan_);
    emit zapisanoJson();
}

void SesjaPlanu::queueInkSave()
{
    try {
        saveJson();
    } catch (const std::exception& e) {
        emit komunikat(QStringLiteral("Błąd zapisu PDF: ") + opis(e));
    }
    // brudny_ is set even when the JSON save failed, so the commit still comes. While zakoncz is
    // running the timer is not restarted, because zakoncz commits the pending change itself.
    brudny_ = true;
    if (!konczy_)
        debounce_.start();
}

QFuture<void> SesjaPlanu::commit()
{
    // The future carries no error. It finishes when writeOriginal reports its link done, whether
    // the link wrote the files or stopped with a message.
    auto obietnica = std::make_shared<QPromise<void>>();
    obietnica->start();
    QFuture<void> f = obietnica->future();
    doLancucha([this, obietnica](std::function<void()> gotowe) {
        writeOriginal([obietnica, gotowe = std::move(gotowe)] {
            obietnica->finish();
            gotowe();
        });
    });
    return f;
}

void SesjaPlanu::doLancucha(std::function<void(std::function<void()>)> ogniwo)
{
    // Links run one at a time in the order they arrive; ogniwoTrwa_ marks that a link is running
    // or scheduled.
    ogniwa_.push_back(std::move(ogniwo));
    if (!ogniwoTrwa_)
        nastepneOgniwo();
}

void SesjaPlanu::nastepneOgniwo()
{
    if (ogniwa_.empty()) {
        ogniwoTrwa_ = false;
        return;
    }
    ogniwoTrwa_ = true;
    auto ogniwo = std::move(ogniwa_.front());
    ogniwa_.pop_front();
    // Each link starts on a fresh turn of the event loop, after the previous one has finished.
    QTimer::singleShot(0, this, [this, ogniwo = std::move(ogniwo)] { ogniwo([this] { nastepneOgniwo(); }); });
}

void SesjaPlanu::writeOriginal(std::function<void()> gotowe)
{
    // Another device holds the plan: nothing is written.
    if (innyPosiadacz) {
        // innyPosiadacz is optional. When it is set and names another holder, the link ends at
        // once with a message and without zapisZakonczony.
        if (const auto inny = innyPosiadacz()) {
            emit komunikat(QStringLiteral("Plan edytowany na innym urządzeniu (") + *inny +
                           QStringLiteral(") - zapis przerwany"));
            gotowe();
            return;
        }
    }
    try {
        // The attachments folder must exist before the JSON is written.
        if (!QDir().mkpath(fotoDir(pdfPath_)))
            throw std::runtime_error("nie mogę utworzyć folderu załączników");
        saveJson();
    } catch (const std::exception& e) {
        emit komunikat(QStringLiteral("Błąd zapisu PDF: ") + opis(e));
        // A failure ends the link with zapisZakonczony but leaves brudny_ set, so the change is
        // still pending.
        emit zapisZakonczony();
        gotowe();
        return;
    }
    // The writers get the document as this link saved it; edits made meanwhile go to a later link.
    auto m = migawka();
    // The writers start on a later turn. The shared flag starts true, and any writer's error turns
    // it false.
    QTimer::singleShot(0, this, [this, m = std::move(m), gotowe = std::move(gotowe)]() mutable {
        uruchomPisarzy(0, std::move(m), std::make_shared<bool>(true), std::move(gotowe));
    });
}

void SesjaPlanu::uruchomPisarzy(size_t od, std::shared_ptr<const MigawkaPlanu> m, std::shared_ptr<bool> udane,
                                std::function<void()> gotowe)
{
    if (od >= pisarze_.size()) {
        // A change made while the writers ran is still waiting for its own commit.
        if (*udane && !debounce_.isActive())
            brudny_ = false;
        emit zapisZakonczony();
        gotowe();
        return;
    }
    // The guard lets an answer that arrives after the session is gone end without doing anything.
    QPointer<SesjaPlanu> ja(this);
    auto pisarz = pisarze_[od];
    // Called once: by the writer when it is done, or here when it throws instead of answering.
    auto dalej = std::make_shared<std::function<void(std::optional<QString>)>>(
        [ja, od, m, udane, gotowe = std::move(gotowe)](std::optional<QString> blad) mutable {
            if (!ja)
                return;
            if (blad) {
                *udane = false;
                emit ja->komunikat(QStringLiteral("Błąd zapisu PDF: ") + *blad);
            }
            ja->uruchomPisarzy(od + 1, std::move(m), std::move(udane), std::move(gotowe));
        });
    // Only the first answer is forwarded, so a writer that answers and then throws, or answers
    // twice, moves the chain on only once.
    auto raz = [dalej](std::optional<QString> blad) {
        if (!*dalej)
            return;
        auto f = std::move(*dalej);
        *dalej = nullptr;
        f(std::move(blad));
    };
    try {
        // Each writer starts only after the previous one has answered, in the order the writers
        // were attached.
        pisarz->zapisz(m, raz);
    } catch (const std::exception& e) {
        raz(opis(e));
    }
}

void SesjaPlanu::zakoncz(std::function<void()> gotowe)
{
    // konczy_ stops queueInkSave from restarting the timer, and the pending delay is cancelled, so
    // the commit queued below is the last one.
    konczy_ = true;
    debounce_.stop();
    // When nothing is pending and lancuchPusty holds, gotowe is called at once, inside this call.
    if (!brudny_ && lancuchPusty()) {
        gotowe();
        return;
    }
    // After the links still in the chain, with one more commit for a change that waits for it.
    doLancucha([this, gotowe = std::move(gotowe)](std::function<void()> dalej) mutable {
        // gotowe runs before the chain moves on, so links queued after zakoncz start only after
        // it.
        auto poZapisie = [gotowe = std::move(gotowe), dalej = std::move(dalej)]() mutable {
            gotowe();
            dalej();
        };
        // brudny_ is read when this link runs, after the earlier links, which may already have
        // cleared it.
        if (brudny_)
            writeOriginal(std::move(poZapisie));
        else
            poZapisie();
    });
}
