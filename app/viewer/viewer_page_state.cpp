/*
 * Holds the plan screen's load state and drives the opening, reloading and closing of one plan
 * PDF. otworz starts the watchdog, opens the owned SesjaPlanu, builds the display bytes and hands
 * them to the renderer; the renderer answers through poWczytaniu or poBledzieWczytania, which stop
 * the watchdog. Each reload raises licznikPrzeladowan_, which is handed to the renderer as the
 * document key, and reloadViewer polls until the renderer shows that key before restoring a page
 * or position. Edits, saves and undo go through the session. The first zamknij stops timers,
 * flushes the upload, waits for the session's chain, releases the lock, then runs every queued
 * callback.
 */
#include "app/viewer/viewer_page_state.h"

#include "app/diag/dziennik.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"
#include "app/viewer/sprawdzenie_pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QUrl>

#include <exception>
#include <stdexcept>

namespace {
// Turns an exception's message, read as UTF-8, into the text used in logs and notices.
QString opis(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Reads the whole file or throws runtime_error with the device's error text, both when opening
// fails and when reading ends with an error; an empty file gives an empty array and no exception.
QByteArray czytajPlik(const QString& sciezka)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(f.errorString().toStdString());
    QByteArray b = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error(f.errorString().toStdString());
    return b;
}
} // namespace

// sesja_ can be built from pdfPath_ after the move because pdfPath_ is declared before sesja_ and
// so is initialised first; blokada_ is also declared earlier, so the callback below finds it set.
ViewerPageState::ViewerPageState(QString pdfPath, std::unique_ptr<BlokadaPlanu> blokada, QObject* parent)
    : QObject(parent), pdfPath_(std::move(pdfPath)), blokada_(std::move(blokada)),
      sesja_(std::make_unique<SesjaPlanu>(pdfPath_))
{
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(kWatchdogMs);
    czekanieNaRenderer_.setInterval(100);
    // The session asks through this callback which other device holds the plan; without a lock
    // object the answer is none.
    sesja_->innyPosiadacz = [this]() -> std::optional<QString> {
        return blokada_ ? blokada_->innyPosiadacz() : std::nullopt;
    };
    connect(sesja_.get(), &SesjaPlanu::komunikat, this, &ViewerPageState::komunikat);
    // A JSON save schedules a delayed cloud upload, but only while a cloud client is set and the
    // screen is not closing.
    connect(sesja_.get(), &SesjaPlanu::zapisanoJson, this, [this] {
        if (wysylka_ && !zamykanie_)
            wysylka_->jsonDoChmuryZaChwile();
    });
    // zmiana follows the forwarded signal so the screen also redraws the dirty flag once the
    // commit has ended.
    connect(sesja_.get(), &SesjaPlanu::zapisZakonczony, this, [this] {
        emit zapisZakonczony();
        emit zmiana();
    });
    connect(sesja_.get(), &SesjaPlanu::zmieniono, this, &ViewerPageState::planZmieniony);
    // The program quits with the plan open: its closing writes and the lock's release still run.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ViewerPageState::zamknijIPoczekaj);
}

ViewerPageState::~ViewerPageState() = default;

void ViewerPageState::ustawCzasyDlaTestow(int watchdogMs, int debounceMs)
{
    watchdog_.setInterval(watchdogMs);
    sesja_->ustawOpoznienie(debounceMs);
}

// None while the session has no plan, for example after its opening threw.
std::optional<QString> ViewerPageState::sumaZapisana() const
{
    const OtwartyPlan* p = plan();
    return p ? p->sumaZapisana : std::nullopt;
}

// An empty map while no plan is loaded, so the display bytes are then built unrotated.
MapaObrotu ViewerPageState::obrot() const
{
    const OtwartyPlan* p = plan();
    return p ? p->dane.obrot : MapaObrotu{};
}

QString ViewerPageState::folderPlanu() const
{
    return QFileInfo(pdfPath_).absolutePath();
}

// Steps 1 and 11 are queued with a zero timeout, so they run on a later event-loop turn, after the
// renderer has already been handed the bytes.
void ViewerPageState::otworz()
{
    // 1. Project data of the folder (read from disk here; it replaces the screen's copy).
    QTimer::singleShot(0, this, [this] {
        // When the folder yields no settings, the previous projekt_ is kept.
        if (auto u = wczytajUstawieniaProjektu(folderPlanu()))
            projekt_ = u;
    });
    // 2. The watchdog.
    startWatchdog(true);
    // 3.
    const QFileInfo fi(pdfPath_);
    const bool istnieje = fi.isFile();
    Dziennik::info(QStringLiteral("PLAN otwieram: path=") + pdfPath_ + QStringLiteral(" istnieje=") +
                   (istnieje ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" rozmiar=") +
                   QString::number(istnieje ? fi.size() : -1));
    // 4. Header and end marker, for the log only.
    if (istnieje && fi.size() > 0)
        sprawdzIZapiszWDzienniku(pdfPath_);
    // 5-9. Clean copy, checksums, the plan document with its numbering.
    try {
        // When this throws, the two lines after it are skipped; later steps and getters test
        // plan() for null instead of assuming a plan.
        sesja_->otworz();
        sumaPliku_ = sesja_->plan()->sumaPliku;
        przygotujZapisOtwartegoPlanu(pdfPath_, *sesja_->plan());
    } catch (const std::exception& e) {
        // A damaged plan JSON stays as it is: nothing is ever written from an empty document.
        Dziennik::blad(QStringLiteral("PLAN nie wczytałem notatek (") + pdfPath_ + QStringLiteral(")"), opis(e));
        emit komunikat(QStringLiteral("Nie wczytałem notatek planu: ") + opis(e));
    }
    // A missing file builds no bytes, so the renderer is still handed the empty array below.
    if (istnieje) {
        try {
            // With rzuc set, a failure reaches the catch and is logged; the clear keeps the
            // renderer from getting bytes left over from an earlier build.
            zbudujBajty(true);
        } catch (const std::exception& e) {
            bajtyPodgladu_.clear();
            Dziennik::blad(QStringLiteral("PLAN nie wczytałem bajtów do podglądu (") + pdfPath_ + QStringLiteral(")"),
                           opis(e));
        }
    }
    // 10.
    const OtwartyPlan* p = plan();
    // Both counts read 0 when the session has no plan.
    Dziennik::info(QStringLiteral("PLAN dane gotowe: notatek=") + QString::number(p ? p->dane.notes.size() : 0) +
                   QStringLiteral(" rysunków=") + QString::number(p ? p->dane.strokes.size() : 0) +
                   QStringLiteral(" — oddaję plik do pdfium"));
    wyslijDoRenderera();
    // 11. Preferences, applied after the first picture.
    QTimer::singleShot(0, this, [this] {
        // tryby.punktowo is overwritten from the stored ink preference each time the plan opens.
        preferencje_ = PreferencjePlanu::czytaj(QSettings(), pdfPath_);
        tryby.punktowo = preferencje_.inkPunktowo;
        emit zmiana();
    });
}

// With rzuc false every failure is swallowed and the previous bytes stay; with rzuc true any
// exception is rethrown, and callers here catch std::exception only.
void ViewerPageState::zbudujBajty(bool rzuc)
{
    try {
        // The bytes come from the file on disk combined with the plan's rotation map, so any
        // rotation change needs this rebuild.
        bajtyPodgladu_ = ::bajtyPodgladu(czytajPlik(pdfPath_), obrot());
    } catch (...) {
        if (rzuc)
            throw;
    }
}

void ViewerPageState::wyslijDoRenderera()
{
    // With no renderer nothing is sent; the counter goes along as the key the renderer reports
    // back with.
    if (renderer_)
        renderer_->wczytajDokument(bajtyPodgladu_, licznikPrzeladowan_);
}

void ViewerPageState::startWatchdog(bool zLogiem)
{
    // Drops the handler of an earlier start so exactly one lambda reacts to the single-shot
    // timeout.
    watchdog_.disconnect();
    connect(&watchdog_, &QTimer::timeout, this, [this, zLogiem] {
        if (wczytany_)
            return;
        // The first opening (zLogiem true) fails only a load on a visible screen and logs it; a
        // retry fails whatever the visibility, without a log.
        if (zLogiem) {
            // The timer is single-shot, so a load behind another screen is not checked again by
            // this run.
            if (!widoczny_)
                return;
            Dziennik::ostrzezenie(QStringLiteral("PLAN watchdog: dokument nie wczytany w 12 s (path=") + pdfPath_ +
                                  QStringLiteral(")"));
        }
        nieudany_ = true;
        // Without a renderer message, the reason comes only from checking the file's structure.
        powodBledu_ = powodBleduWczytania(sprawdzBudowePdf(pdfPath_), std::nullopt);
        emit zmiana();
    });
    watchdog_.start();
}

void ViewerPageState::poWczytaniu(int stron)
{
    // Reports that arrive after closing began are ignored, so no state changes or signals follow
    // the close.
    if (zamykanie_)
        return;
    Dziennik::info(QStringLiteral("PLAN wczytany: stron=") + (stron > 0 ? QString::number(stron) : QStringLiteral("?")));
    watchdog_.stop();
    wczytany_ = true;
    nieudany_ = false;
    // Only the first success after opening or a retry jumps to a page, page 1 unless
    // stronaDoPokazania_ says otherwise.
    if (pierwszeWczytanie_) {
        pierwszeWczytanie_ = false;
        const int strona = stronaDoPokazania_.value_or(1);
        stronaDoPokazania_.reset();
        // The opening page waits for the layout to settle; a jump or scroll made meanwhile wins.
        const QPointF przed = renderer_ ? renderer_->pozycjaWidoku() : QPointF();
        // If the view moved in those 80 ms, for example the user scrolled, the positions differ
        // and the jump is skipped.
        QTimer::singleShot(80, this, [this, strona, przed] {
            if (renderer_ && renderer_->pozycjaWidoku() == przed)
                renderer_->przejdzNaStrone(strona);
        });
    }
    emit zmiana();
}

void ViewerPageState::poBledzieWczytania(const QString& blad, const QString& stos)
{
    if (zamykanie_)
        return;
    Dziennik::blad(QStringLiteral("PLAN pdfium nie wczytał dokumentu (") + pdfPath_ + QStringLiteral(", ") +
                       QString::number(licznikPrzeladowan_) + QStringLiteral(")"),
                   blad.isEmpty() ? QStringLiteral("nieznany błąd wczytywania") : blad, stos);
    watchdog_.stop();
    nieudany_ = true;
    powodBledu_ = powodBleduWczytania(sprawdzBudowePdf(pdfPath_), blad);
    emit zmiana();
}

// A failure to rebuild the bytes is logged but the retry goes on, so the renderer gets the
// previous bytes.
void ViewerPageState::retryLoad()
{
    watchdog_.stop();
    try {
        zbudujBajty(true);
    } catch (const std::exception& e) {
        Dziennik::ostrzezenie(QStringLiteral("PLAN nie wczytałem bajtów przy ponownej próbie (") + opis(e) +
                              QStringLiteral("): ") + pdfPath_);
    }
    odswiezSumePliku();
    wczytany_ = false;
    nieudany_ = false;
    powodBledu_.clear();
    ++probaWczytania_;
    // Makes the next success count as a first load again, so the view jumps to the opening page.
    pierwszeWczytanie_ = true;
    ++licznikPrzeladowan_;
    // Retry mode: the watchdog fails the load even when the screen is not visible.
    startWatchdog(false);
    wyslijDoRenderera();
    emit zmiana();
}

void ViewerPageState::reloadViewer(std::optional<int> strona)
{
    pozycjaDoPrzywrocenia_.reset();
    // The current view is kept only when no target page is given and the renderer has a document
    // to read it from.
    if (renderer_ && renderer_->gotowyDokument() && !strona)
        pozycjaDoPrzywrocenia_ = std::make_pair(renderer_->pozycjaWidoku(), renderer_->zoomWidoku());
    try {
        zbudujBajty(true);
    } catch (const std::exception& e) {
        Dziennik::ostrzezenie(QStringLiteral("PLAN nie wczytałem bajtów przy odświeżeniu (") + opis(e) +
                              QStringLiteral("): ") + pdfPath_);
    }
    odswiezSumePliku();
    ++licznikPrzeladowan_;
    wczytany_ = false;
    wyslijDoRenderera();
    emit zmiana();
    // Wait for the renderer's new document: every 100 ms, at most 50 times.
    const quint64 klucz = licznikPrzeladowan_;
    probyCzekania_ = 0;
    // A reload during an earlier wait replaces that wait's handler, so only the newest key is
    // awaited.
    czekanieNaRenderer_.disconnect();
    connect(&czekanieNaRenderer_, &QTimer::timeout, this, [this, klucz, strona] {
        ++probyCzekania_;
        // An older document still shown by the renderer carries an older key and does not count as
        // ready.
        const bool gotowy = renderer_ && renderer_->gotowyDokument() && renderer_->kluczDokumentu() == klucz;
        if (!gotowy && probyCzekania_ < 50)
            return;
        czekanieNaRenderer_.stop();
        if (gotowy) {
            if (strona)
                renderer_->przejdzNaStrone(*strona);
            else if (pozycjaDoPrzywrocenia_)
                renderer_->przejdzDoPozycji(pozycjaDoPrzywrocenia_->first, pozycjaDoPrzywrocenia_->second);
        }
        pozycjaDoPrzywrocenia_.reset();
    });
    czekanieNaRenderer_.start();
}

void ViewerPageState::odswiezSumePliku()
{
    const auto s = sha256Pliku(pdfPath_);
    // A failed hash gives none and leaves the old sum; the plan's copy is written only when the
    // sum really changes.
    if (s && s != sumaPliku_) {
        sumaPliku_ = s;
        if (OtwartyPlan* p = plan())
            p->sumaPliku = s;
    }
}

bool ViewerPageState::pokazOstrzezenieWersji() const
{
    const OtwartyPlan* p = plan();
    if (!p || ostrzezenieUkryte_)
        return false;
    // A plan with no notes, strokes or rooms has nothing tied to the old drawing, so the notice
    // stays hidden.
    if (p->dane.notes.isEmpty() && p->dane.strokes.isEmpty() && p->dane.pomieszczenia.isEmpty())
        return false;
    return planPdfZmieniony(sumaPliku_, p->sumaZapisana);
}

void ViewerPageState::ukryjOstrzezenieWersji()
{
    ostrzezenieUkryte_ = true;
    emit zmiana();
}

void ViewerPageState::planWersjaPrzyjmij()
{
    if (!plan())
        return;
    // Accepting marks the current PDF's sum as the one the notes belong to, and a later change of
    // the file can show the notice again.
    plan()->sumaZapisana = sumaPliku_;
    ostrzezenieUkryte_ = false;
    try {
        saveJson();
    } catch (const std::exception& e) {
        emit komunikat(QStringLiteral("Błąd zapisu PDF: ") + opis(e));
        emit zmiana();
        return;
    }
    emit komunikat(QStringLiteral("Nowa wersja planu przyjęta — notatki są zapisane na tym rysunku"));
    emit zmiana();
}

void ViewerPageState::ustawChmure(std::shared_ptr<SafKlient> klient, const QString& drzewo,
                                  std::optional<QString> relPath)
{
    klientChmury_ = std::move(klient);
    // The previous upload object is destroyed first; a null client leaves the plan without
    // uploads.
    wysylka_.reset();
    if (!klientChmury_)
        return;
    wysylka_ = std::make_unique<WysylkaJsonu>(*klientChmury_, drzewo, std::move(relPath), pdfPath_,
                                              [this](const QString& t) {
                                                  // Once the screen is closing, a failed upload stays quiet.
                                                  if (!zamykanie_)
                                                      emit komunikat(t);
                                              });
}

void ViewerPageState::saveJson()
{
    sesja_->saveJson();
}

void ViewerPageState::queueInkSave()
{
    sesja_->queueInkSave();
    emit zmiana();
}

QFuture<void> ViewerPageState::commit()
{
    return sesja_->commit();
}

void ViewerPageState::cofnij()
{
    poCofnieciu(sesja_->cofnij());
}

void ViewerPageState::ponow()
{
    poCofnieciu(sesja_->ponow());
}

// czesci is a bit mask of changed parts; 0 means there was nothing to undo or redo. Only the
// rotation bit rebuilds the display copy, because the bytes carry the rotation.
void ViewerPageState::poCofnieciu(unsigned czesci)
{
    if (!czesci)
        return;
    if (czesci & czesc::obrot)
        reloadViewer();
    emit zmiana();
}

void ViewerPageState::zapiszPreferencje(const SkutkiPrzelaczenia& s)
{
    QSettings q;
    if (s.zapiszInkPunktowo)
        preferencje_.ustawInkPunktowo(q, *s.zapiszInkPunktowo);
    if (s.pokazObrysy)
        preferencje_.ustawObrysyPokaz(q, true);
}

void ViewerPageState::ustawSiatkeSwiatla(bool pokaz)
{
    QSettings q;
    preferencje_.ustawSiatkaSwiatlaPokaz(q, pokaz);
    emit zmiana();
}

void ViewerPageState::ustawTypyOff(const QSet<QString>& typy)
{
    QSettings q;
    preferencje_.ustawTypyOff(q, pdfPath_, typy);
    emit zmiana();
}

void ViewerPageState::obrocPdf(std::optional<int> strona)
{
    if (!plan()) {
        emit komunikat(QStringLiteral("Nie wczytałem notatek planu - obrót przerwany"));
        return;
    }
    // A page number of 0 or less means the visible page is unknown.
    if (strona && *strona <= 0) {
        emit komunikat(QStringLiteral("Nie wiem, która strona jest widoczna - użyj „wszystkie strony”"));
        return;
    }
    std::optional<QString> inny = blokada_ ? blokada_->innyPosiadacz() : std::nullopt;
    // The page count is taken from the current display bytes, not from the file on disk.
    const WynikObrotu w = ::obrocPdf(plan()->dane.obrot, strona, liczbaStronPdf(bajtyPodgladu_), inny);
    if (w.zmieniono) {
        try {
            // Taken back by the session when its save fails.
            sesja_->wykonaj(ustawObrot(w.mapa));
        } catch (const std::exception& e) {
            emit komunikat(QStringLiteral("Błąd zapisu PDF: ") + opis(e));
            return;
        }
        // A one-page rotation reloads onto the page the result names; rotating all pages reloads
        // and restores the previous position.
        reloadViewer(strona ? std::optional<int>(w.strona) : std::nullopt);
    }
    // The result's message is shown whether or not anything changed.
    emit komunikat(w.komunikat);
}

void ViewerPageState::otworzLinkPlanu(const QString& uri)
{
    const QUrl url(uri);
    QString sciezka = url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1
        ? url.path(QUrl::FullyEncoded)
        : uri;
    if (sciezka.isEmpty())
        sciezka = uri;
    const auto plik = rozwiazZalacznikPlanu(sciezka, folderPlanu(), fotoDir(pdfPath_));
    if (!plik) {
        // A trailing slash is dropped first, so "zdjecia/a/" names "a" rather than an empty
        // string.
        const QString bezKonca = sciezka.endsWith(u'/') ? sciezka.chopped(1) : sciezka;
        emit komunikat(QStringLiteral("Brak pliku załącznika: ") + bezKonca.section(u'/', -1));
        return;
    }
    // Checked only once the file exists, so a missing attachment is always reported; repeats
    // within 800 ms are dropped.
    if (!tapGuard.allow(QStringLiteral("link"), 800))
        return;
    QString powod;
    // With no opener installed, a found file is silently not opened.
    if (otworzPlik && !otworzPlik(*plik, &powod))
        emit komunikat(QStringLiteral("Nie udało się otworzyć ") + QFileInfo(*plik).fileName() + QStringLiteral(": ") +
                       powod);
}

void ViewerPageState::zamknij(std::function<void()> gotowe)
{
    // A repeated call only queues gotowe, or runs it at once when closing has already finished.
    if (zamykanie_) {
        if (gotowe) {
            if (zamkniety_)
                gotowe();
            else
                poZamknieciu_.push_back(std::move(gotowe));
        }
        return;
    }
    zamykanie_ = true;
    if (gotowe)
        poZamknieciu_.push_back(std::move(gotowe));
    // 1. Timers and the watchdog (the session cancels its debounce itself).
    watchdog_.stop();
    czekanieNaRenderer_.stop();
    // Clearing the renderer pointer keeps later timers and reports from touching a view that may
    // be gone.
    renderer_ = nullptr;
    // 2. A pending upload goes now; its failure is not reported.
    if (wysylka_ && wysylka_->zaplanowana())
        wysylka_->wyslijJsonDoChmury();
    // 3. The meter client, when the screen has one.
    if (odlaczMiernik) {
        // The function is moved out and cleared before the call, so it runs once even if the call
        // comes back into zamknij.
        auto odlacz = std::move(odlaczMiernik);
        odlaczMiernik = nullptr;
        odlacz();
    }
    // The state may go only after an upload under way has ended (it writes the cloud marker).
    auto koniec = [this] {
        auto wszystkie = [this] {
            zamkniety_ = true;
            // The list is moved out and cleared before any callback runs, so a callback that
            // destroys this state or queues another one does not disturb the loop.
            auto lista = std::move(poZamknieciu_);
            poZamknieciu_.clear();
            for (auto& g : lista)
                g();
        };
        // A running upload is waited for through a one-shot connection; otherwise the callbacks
        // run at once.
        if (wysylka_ && wysylka_->trwa())
            connect(wysylka_.get(), &WysylkaJsonu::zakonczona, this, wszystkie, Qt::SingleShotConnection);
        else
            wszystkie();
    };
    // 4. After the links still in the chain, with one more commit for a pending change; the lock
    // goes when the chain has run out (at once when nothing was waiting).
    sesja_->zakoncz([this, koniec] {
        if (blokada_)
            blokada_->zwolnij();
        koniec();
    });
}

void ViewerPageState::zamknijIPoczekaj()
{
    // Only a finished close returns early; a close under way gets this call's callback appended to
    // its queue.
    if (zamkniety_)
        return;
    QEventLoop petla;
    bool gotowe = false;
    zamknij([&] {
        gotowe = true;
        petla.quit();
    });
    // When the closing finished synchronously, gotowe is already true and no nested loop is
    // started.
    if (!gotowe)
        petla.exec();
}
