#pragma once
// The open plan without any screen: its document, every edit as a command that can be undone
// and redone, the two save entry points (save now; commit through a serial chain) and the
// writers attached to that chain. The plan screen and the headless commands both work on it.

#include "app/plan/json_sync.h"
#include "app/plan/otwarcie.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Which values of the document an edit touches (bits, combined with |).
namespace czesc {
constexpr unsigned notatki = 1u << 0;
constexpr unsigned rysunki = 1u << 1;
constexpr unsigned pomieszczenia = 1u << 2;
constexpr unsigned skala = 1u << 3;
constexpr unsigned obrot = 1u << 4;
constexpr unsigned kody = 1u << 5;
} // namespace czesc

// How a change reaches the disk: the plan JSON at once; the JSON at once and the commit after a
// quiet while (drawing); or a commit now (notes).
enum class RodzajZapisu { json, poRysowaniu, zatwierdz };

// The save an edit of these values asks for: notes commit at once, drawing, rooms and the scale
// save and commit after the debounce, rotation and code counters only save.
RodzajZapisu zapisDlaCzesci(unsigned czesci);

// One edit of the plan document. `wykonaj` runs on the first apply and on every redo, `cofnij`
// on undo; both find records by id, so they hold while other edits come and go in between.
class KomendaPlanu {
public:
    virtual ~KomendaPlanu() = default;
    virtual QString opis() const = 0;
    virtual unsigned czesci() const = 0;
    virtual void wykonaj(OtwartyPlan& plan) = 0;
    virtual void cofnij(OtwartyPlan& plan) = 0;
    virtual RodzajZapisu zapis() const { return zapisDlaCzesci(czesci()); }
};

// The document as a commit hands it to the writers: a copy that edits made meanwhile leave alone
// (lists are shared until either side changes them, so taking it is cheap).
struct MigawkaPlanu {
    QString pdfPath;
    OtwartyPlan plan;
};

// A writer on the commit chain (notes workbook, later the exports). Links run in commit order;
// `gotowe` gets none on success or the reason of a failure, and may be called on a later turn
// of the UI thread's loop (work done on a worker over the snapshot).
class PisarzPlanu {
public:
    virtual ~PisarzPlanu() = default;
    virtual QString nazwa() const = 0;
    virtual void zapisz(std::shared_ptr<const MigawkaPlanu> migawka,
                        std::function<void(std::optional<QString> blad)> gotowe) = 0;
};

class SesjaPlanu : public QObject {
    Q_OBJECT
public:
    explicit SesjaPlanu(QString pdfPath, QObject* parent = nullptr);
    ~SesjaPlanu() override;

    // Opens the document as the plan screen does (clean copy, checksum, numbering and its save).
    // Throws BladPlanu for a damaged plan JSON: the session then holds no document.
    void otworz();
    // The document numbered in memory as opening it would, with nothing written (a report).
    void otworzDoOdczytu();
    // A document opened elsewhere.
    void przyjmij(OtwartyPlan plan);
    // Takes in what another copy of the plan file holds and this document lacks: that copy is
    // numbered as opening numbers, matched by ids, and nothing of this document is dropped. One
    // edit, saved at once; with nothing new, nothing changes and nothing is written.
    WynikScalenia scal(PlanDokument inny);

    const QString& pdfPath() const { return pdfPath_; }
    bool otwarty() const { return plan_.has_value(); }
    OtwartyPlan* plan() { return plan_ ? &*plan_ : nullptr; }
    const OtwartyPlan* plan() const { return plan_ ? &*plan_ : nullptr; }
    std::shared_ptr<const MigawkaPlanu> migawka() const;

    // ---- edits ----
    // Applies the edit, keeps it for undo (the redo list is dropped) and saves as it asks.
    // No document: throws. An edit that only saves is taken back when that save fails (throws).
    void wykonaj(std::unique_ptr<KomendaPlanu> komenda);
    bool moznaCofnac() const { return !cofniecia_.empty(); }
    bool moznaPonowic() const { return !ponowienia_.empty(); }
    QString opisCofniecia() const;
    QString opisPonowienia() const;
    // Undo or redo the last edit and save as it asks; the touched values, or 0 when there was none.
    unsigned cofnij();
    unsigned ponow();
    // Edits of these values can no longer be undone or redone (an irreversible clear).
    void zapomnijHistorie(unsigned czesci);
    size_t dlugoscHistorii() const { return cofniecia_.size(); }

    // ---- saves ----
    // The plan JSON now; throws when there is no document or the write fails.
    void saveJson();
    // saveJson (a failure is reported, not thrown), dirty, and the commit after the quiet time.
    void queueInkSave();
    // Appends one commit to the chain; the future finishes when that link has.
    QFuture<void> commit();
    // The end of the session: the debounce is cancelled, the chain runs out with one more commit
    // when a change waits for it, then `gotowe` runs.
    void zakoncz(std::function<void()> gotowe);
    bool brudny() const { return brudny_; }
    bool lancuchPusty() const { return !ogniwoTrwa_ && ogniwa_.empty(); }

    // ---- what the owner attaches ----
    // Writers run after the plan JSON in every commit, in the order attached.
    void dolaczPisarza(std::shared_ptr<PisarzPlanu> pisarz);
    // Asked before every commit: the name of another device holding the plan stops it.
    std::function<std::optional<QString>()> innyPosiadacz;
    void ustawOpoznienie(int ms) { debounce_.setInterval(ms); }
    static constexpr int kDebounceMs = 1200;

signals:
    void komunikat(const QString& tekst);
    // An edit, undo or redo changed these values.
    void zmieniono(unsigned czesci);
    // The plan JSON was written.
    void zapisanoJson();
    // A commit finished (successful or not); the dirty flag may have changed.
    void zapisZakonczony();

private:
    void zapiszWedlug(RodzajZapisu r);
    void nastepneOgniwo();
    void doLancucha(std::function<void(std::function<void()>)> ogniwo);
    void writeOriginal(std::function<void()> gotowe);
    void uruchomPisarzy(size_t od, std::shared_ptr<const MigawkaPlanu> m, std::shared_ptr<bool> udane,
                        std::function<void()> gotowe);

    QString pdfPath_;
    std::optional<OtwartyPlan> plan_;
    std::vector<std::unique_ptr<KomendaPlanu>> cofniecia_;
    std::vector<std::unique_ptr<KomendaPlanu>> ponowienia_;
    std::vector<std::shared_ptr<PisarzPlanu>> pisarze_;
    bool brudny_ = false;
    bool konczy_ = false;
    QTimer debounce_;
    std::deque<std::function<void(std::function<void()>)>> ogniwa_;
    bool ogniwoTrwa_ = false;
};

// ---- edits everyone may use ----
// A new record at the end of its list; its counter follows its number.
std::unique_ptr<KomendaPlanu> dodajNotatke(Note n);
std::unique_ptr<KomendaPlanu> dodajRysunek(Stroke s);
std::unique_ptr<KomendaPlanu> dodajPomieszczenie(Pomieszczenie p);
// Every record with this id leaves its list; undo puts each back at its place.
std::unique_ptr<KomendaPlanu> usunNotatke(int64_t id);
std::unique_ptr<KomendaPlanu> usunRysunek(int64_t id);
std::unique_ptr<KomendaPlanu> usunPomieszczenie(int64_t id);
// The first record with the new one's id takes its values.
std::unique_ptr<KomendaPlanu> zastapNotatke(Note n);
std::unique_ptr<KomendaPlanu> zastapRysunek(Stroke s);
std::unique_ptr<KomendaPlanu> zastapPomieszczenie(Pomieszczenie p);
// Scale in PDF points per metre (none: no scale); page rotations.
std::unique_ptr<KomendaPlanu> ustawSkale(std::optional<double> ptNaMetr);
std::unique_ptr<KomendaPlanu> ustawObrot(ObrotStron obrot);

// Several records at once (an import, a measurement point with its code counter): records whose
// id is present take the new values at their place, the others are appended; ids listed for
// removal go; counters follow the numbers. Saved as the touched values ask.
struct ZestawZmian {
    QString opis;
    QList<Note> notatki;
    QList<Stroke> rysunki;
    QList<Pomieszczenie> pomieszczenia;
    QList<int64_t> usunNotatki;
    QList<int64_t> usunRysunki;
    QList<int64_t> usunPomieszczenia;
    std::optional<std::optional<double>> skala;  // set when the scale changes (inner none: removed)
    std::optional<KodStan> kody;                 // the code state after the change
};
std::unique_ptr<KomendaPlanu> zastapWiele(ZestawZmian z);

// Any change given as a function, undone by putting back the touched values as they were before
// it (cheap: lists are shared until changed). For edits that no command above describes.
std::unique_ptr<KomendaPlanu> zmianaMigawka(QString opis, unsigned czesci, std::function<void(OtwartyPlan&)> zmiana);
