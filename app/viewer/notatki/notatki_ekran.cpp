/*
 * Ties the notes layer of the plan viewer to input, dialogs and the plan's state. It feeds the
 * drawing layer through callbacks (the plan's notes, view settings, the pending pin, redraw),
 * turns taps, long presses, the stylus button and text selections into a pending marker and a
 * deferred editor, and sends new, edited and deleted notes through the plan's session and commit.
 * It is itself the PlanNotatek handed to the free note functions, answering with the open plan's
 * notes, counter, folder and rooms, or empty values when no plan is open. Photo thumbnails are
 * prepared in a MiniaturyZdjec cache after the screen opens, and each finished one triggers a
 * redraw.
 */
#include "app/viewer/notatki/notatki_ekran.h"

#include "app/diag/dziennik.h"
#include "app/diag/komunikaty.h"
#include "app/model/kody.h"
#include "app/plan/plan_pliki.h"
#include "app/model/pomieszczenia_w_punkcie.h"
#include "app/viewer/notatki/edycja_notatki_dialog.h"
#include "app/viewer/notatki/lista_notatek.h"
#include "app/viewer/notatki/media_dialog.h"
#include "app/viewer/notatki/notatki_lista_dialog.h"
#include "app/viewer/notatki/podglad_notatki_dialog.h"
#include "app/viewer/viewer_page_state.h"
#include "app/viewer/widok_stron_ekran.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QWidget>

#include <stdexcept>

// Services bound to an engine endpoint: a recorder, GPS tagging with the plan's file name and
// folder, the file chooser and the code channels; playback uses the system opener.
UslugiEdytora uslugiEdytora(engine::Endpoint aplikacja, const QString& pdfPath)
{
    UslugiEdytora u;
    // Each call creates a new recorder.
    u.szkic.nagrywarka = [aplikacja] { return std::make_unique<ZrodloKanalowe>(aplikacja); };
    const QFileInfo plan(pdfPath);
    // The plan's file name and folder are captured when the services are built.
    u.szkic.taguj = [aplikacja, nazwa = plan.fileName(), folder = plan.absolutePath()](
                        const QString& sciezka, std::function<void(GeoFix)> gotowe) {
        GeoTag::tag(aplikacja, sciezka, nazwa, folder, std::move(gotowe));
    };
    u.wybor = wyborPlikuKanalem(aplikacja);
    u.otwieracz = otwieraczSystemowy();
    u.kody.kanaly = aplikacja;
    return u;
}

namespace {

// A screen opened without the engine (a test, a tool) still chooses files with the system's
// dialog; the recorder and GPS then answer "unavailable" through a messenger without handlers.
UslugiEdytora uslugiBezSilnika(QObject* wlasciciel, QWidget* ekran)
{
    // The messenger is parented to wlasciciel, so it lives as long as that object; no PDF path is
    // given.
    auto* poslaniec = new engine::BinaryMessenger(wlasciciel);
    UslugiEdytora u = uslugiEdytora(engine::Endpoint(poslaniec, engine::Side::App), {});
    // GPS tagging is switched off entirely.
    u.szkic.taguj = nullptr;
    QPointer<QWidget> e(ekran);
    u.wybor = [e](const QString& tytul, const QStringList& rozszerzenia, std::function<void(std::optional<QString>)> wybrany) {
        QStringList wzory;
        // Each extension gives both cases: "jpg" yields "*.jpg *.JPG", giving a filter such as
        // "Wybierz zdjęcie (*.jpg *.JPG)".
        for (const QString& r : rozszerzenia)
            wzory << QStringLiteral("*.") + r << QStringLiteral("*.") + r.toUpper();
        const QString p = QFileDialog::getOpenFileName(e, tytul, {}, tytul + QStringLiteral(" (") + wzory.join(u' ') + u')');
        // The dialog answers synchronously; a cancelled dialog returns an empty path, reported as
        // no choice.
        wybrany(p.isEmpty() ? std::nullopt : std::optional<QString>(p));
    };
    return u;
}

} // namespace

NotatkiEkranu::NotatkiEkranu(QWidget* ekran, ViewerPageState& stan, WidokStron& widok, QObject* parent)
    : QObject(parent), ekran_(ekran), stan_(stan), widok_(widok),
      miniatury_(std::make_unique<MiniaturyZdjec>(fotoDir(stan.pdfPath()))),
      podswietlenie_(1600), ustawienia_(UstawieniaMiniatur::czytaj(preferencje_))
{
    // The screen starts with the engine-less services.
    uslugi_ = uslugiBezSilnika(this, ekran);
    // The layer reads the live notes list on each call; null when no plan is open.
    warstwa_.notatki = [this]() -> const QList<Note>* {
        OtwartyPlan* p = stan_.plan();
        return p ? &p->dane.notes : nullptr;
    };
    warstwa_.widok = [this] { return widokNotatek(); };
    warstwa_.marker = [this] { return marker_; };
    warstwa_.odswiez = [this] { odswiezWidok(); };
    connect(&podswietlenie_, &Podswietlenie::zmiana, this, &NotatkiEkranu::odswiezWidok);
    // Every change of the notes, made here or taken back and redone from the keyboard.
    connect(&stan_, &ViewerPageState::planZmieniony, this, [this](unsigned czesci) {
        // Changes to other parts of the plan are ignored here.
        if (!(czesci & czesc::notatki))
            return;
        odswiezWidok();
        emit zmieniono();
    });
    // Each finished thumbnail redraws the viewport.
    connect(miniatury_.get(), &MiniaturyZdjec::gotowa, this, &NotatkiEkranu::odswiezWidok);
    zaznaczenie_.setSingleShot(true);
    zaznaczenie_.setInterval(kZaznaczenieMs);
    connect(&zaznaczenie_, &QTimer::timeout, this, [this] {
        // Skipped while an editor is open or when no selection source was installed.
        if (edytorOtwarty_ || !pobierzZaznaczenie)
            return;
        if (const auto z = pobierzZaznaczenie())
            notatkaZZaznaczenia(z->tekst, z->strona, z->lewyGorny);
    });
    // The plan document is read while the screen opens; its photos are thumbnailed after that.
    QTimer::singleShot(0, this, &NotatkiEkranu::przygotujMiniatury);
}

NotatkiEkranu::~NotatkiEkranu() = default;

QVector<WarstwaNarzedzia> NotatkiEkranu::warstwy(int)
{
    // The same single layer for every page.
    return {{MiejsceWarstwy::Notatki, &warstwa_}};
}

bool NotatkiEkranu::zdarzenie(const ZdarzenieStrony& z)
{
    // Events off the page are never taken.
    if (!z.naStronie)
        return false;
    switch (z.rodzaj) {
    case RodzajZdarzenia::Stukniecie:
        // In measurement mode every tap is a measurement point, also on a mark.
        if (stan_.tryby.trybPomiaru)
            return false;
        // The middle button's click is a point pick: a pin.
        if (z.przycisk == Qt::MiddleButton)
            return pinWPunkcie(z);
        return stuknieto(z);
    case RodzajZdarzenia::DlugieNacisniecie:
        return pinWPunkcie(z);
    default:
        return false;
    }
}

WidokNotatek NotatkiEkranu::widokNotatek() const
{
    WidokNotatek w;
    w.miniatury = ustawienia_.wlaczone;
    w.rozmiarMiniaturyPt = ustawienia_.rozmiarPt;
    w.podswietlona = podswietlenie_.numer();
    const QSet<QString> ukryte = stan_.preferencje().typyOff;
    if (!ukryte.isEmpty())
        w.widoczna = [ukryte](const Note& n) { return notatkaWidoczna(n, ukryte); };
    w.cache = miniatury_.get();
    return w;
}

int NotatkiEkranu::ukryteNotatki() const
{
    const OtwartyPlan* p = stan_.plan();
    if (!p)
        return 0;
    return stanListy(p->dane.notes, stan_.preferencje().typyOff).ukrytych;
}

void NotatkiEkranu::odswiezWidok()
{
    widok_.viewport()->update();
}

void NotatkiEkranu::przygotujMiniatury()
{
    const OtwartyPlan* p = stan_.plan();
    // Nothing is queued when thumbnails are off or no plan is open.
    if (!p || !ustawienia_.wlaczone)
        return;
    QStringList nazwy;
    for (const Note& n : p->dane.notes)
        if (maZdjecie(n))
            nazwy << *n.photo;
    miniatury_->przygotujWTle(nazwy);
}

void NotatkiEkranu::pozniej(std::function<void()> f)
{
    // The zero-time shot is bound to this object, so it is dropped if the screen is destroyed
    // first.
    QTimer::singleShot(0, this, std::move(f));
}

bool NotatkiEkranu::pinWPunkcie(const ZdarzenieStrony& z)
{
    std::optional<TrafienieNaStronie> hit;
    if (z.naStronie)
        hit = TrafienieNaStronie{z.strona, z.punkt.x(), z.punkt.y(), z.naNiezaznaczonymTekscie};
    // pinZPozycji decides from the notes and selection modes whether this point makes a pin.
    const auto m = pinZPozycji(stan_.tryby.trybNotatek, stan_.tryby.trybZaznaczania, hit);
    if (!m)
        return false;
    // Without a loaded plan the event is still consumed, with a message.
    if (!stan_.plan()) {
        komunikat(QStringLiteral("Nie wczytałem notatek planu - notatki nie można dodać"));
        return true;
    }
    // Consumed without moving the pin while an editor is open.
    if (edytorOtwarty_)
        return true;
    // The pin is set and drawn before the editor opens on the next turn.
    marker_ = m;
    odswiezWidok();
    pozniej([this] { openNoteEditor(); });
    return true;
}

bool NotatkiEkranu::stuknieto(const ZdarzenieStrony& z)
{
    if (!z.naStronie)
        return false;
    const auto c = warstwa_.cel(z.strona, z.uklad, z.uklad.naEkran(z.punkt));
    if (!c)
        return false;
    // Tapping the pending pin reopens its editor.
    if (c->co == WarstwaNotatek::Cel::Co::pinezka) {
        pozniej([this] { openNoteEditor(); });
        return true;
    }
    const Note n = notatki().at(c->indeks);
    if (c->co == WarstwaNotatek::Cel::Co::miniatura)
        otworzZdjecie(n.photo.value_or(QString()));
    else
        pozniej([this, id = n.id] { showNote(id); });
    return true;
}

void NotatkiEkranu::przyciskRysika(bool wcisniety)
{
    // The editor installs no action of its own: dictation does not exist on this platform.
    if (!wcisniety || edytorOtwarty_)
        return;
    if (!marker_) {
        komunikat(QStringLiteral("Najpierw przytrzymaj rysik w miejscu notatki"));
        return;
    }
    pozniej([this] { openNoteEditor(); });
}

void NotatkiEkranu::poPuszczeniu()
{
    // Restarting the single-shot timer on each release means only the last release within
    // kZaznaczenieMs reads the selection.
    if ((stan_.tryby.trybNotatek || stan_.tryby.trybZaznaczania) && !edytorOtwarty_)
        zaznaczenie_.start();
}

void NotatkiEkranu::notatkaZZaznaczenia(const QString& tekst, int strona, QPointF lewyGorny)
{
    // Pages count from 1; a page below 1 is ignored.
    if (edytorOtwarty_ || strona < 1)
        return;
    // The pin goes to the selection's top-left and the trimmed text becomes the quote.
    marker_ = Marker{strona, lewyGorny.x(), lewyGorny.y()};
    odswiezWidok();
    pozniej([this, cytat = tekst.trimmed()] { openNoteEditor(cytat); });
}

void NotatkiEkranu::openNoteEditor(const QString& cytat)
{
    // With no pin, the message about holding the stylus comes from ::openNoteEditor instead.
    if (marker_ && !stan_.plan()) {
        komunikat(QStringLiteral("Nie wczytałem notatek planu - notatki nie można dodać"));
        return;
    }
    QPointer<NotatkiEkranu> ja(this);
    ::openNoteEditor(ekran_, *this, marker_, edytorOtwarty_, cytat, uslugiZKodami(), [ja](const Note& n) {
        if (!ja)
            return;
        // A saved photo is thumbnailed only when thumbnails are enabled.
        if (n.photo && ja->ustawienia_.wlaczone)
            ja->miniatury_->przygotujWTle({*n.photo});
        if (ja->poZapisieNotatki)
            ja->poZapisieNotatki();
    });
    // The screen may be destroyed while the modal editor runs; then nothing more is touched.
    if (ja)
        odswiezWidok();
}

UslugiEdytora NotatkiEkranu::uslugiZKodami()
{
    // The code-entry row numbers from the plan's code state and saves the plan JSON.
    UslugiEdytora u = uslugi_;
    if (OtwartyPlan* p = stan_.plan()) {
        u.kody.kody = &p->kody;
        QPointer<NotatkiEkranu> ja(this);
        u.kody.zapiszPlan = [ja] {
            if (!ja)
                return;
            try {
                ja->stan_.saveJson();
            } catch (const std::exception& e) {
                // A failed plan save is reported, not thrown.
                ja->komunikat(QStringLiteral("Nie udało się zapisać planu: ") + QString::fromUtf8(e.what()));
            }
        };
    }
    return u;
}

void NotatkiEkranu::showNote(int64_t id)
{
    const Note* n = notatkaPoId(notatki(), id);
    if (!n || !ekran_)
        return;
    const QScreen* s = ekran_->screen();
    // The screen's available width, or the window's width when there is no screen.
    const int szerokosc = s ? s->availableGeometry().width() : ekran_->window()->width();
    PodgladNotatkiDialog d(*this, *n, szerokosc, uslugi_.otwieracz, ekran_);
    d.exec();
    // Edit and delete are deferred so they run after the preview is gone.
    switch (d.wybor()) {
    case PodgladNotatkiDialog::Wybor::edytuj:
        pozniej([this, id] { editNote(id); });
        break;
    case PodgladNotatkiDialog::Wybor::usun:
        pozniej([this, id] { notatkaUsun(id); });
        break;
    case PodgladNotatkiDialog::Wybor::ok:
        break;
    }
}

void NotatkiEkranu::editNote(int64_t id)
{
    // Redraw and the hook happen only when ::editNote reports a change.
    if (::editNote(ekran_, *this, id, uslugi_.wybor, uslugi_.otwieracz, uslugiZKodami().kody)) {
        odswiezWidok();
        if (poZapisieNotatki)
            poZapisieNotatki();
    }
}

void NotatkiEkranu::notatkaUsun(int64_t id)
{
    // A failure is logged and shown; the view is redrawn either way.
    try {
        ::notatkaUsun(*this, id);
    } catch (const std::exception& e) {
        Dziennik::blad(QStringLiteral("Usunięcie notatki"), QString::fromUtf8(e.what()));
        komunikat(QStringLiteral("Nie udało się usunąć notatki: ") + QString::fromUtf8(e.what()));
    }
    odswiezWidok();
}

void NotatkiEkranu::showNotes()
{
    if (!stan_.plan()) {
        komunikat(QStringLiteral("Nie wczytałem notatek planu"));
        return;
    }
    EkranMiniatur e;
    e.plan = this;
    e.ustawienia = &ustawienia_;
    e.preferencje = &preferencje_;
    e.cache = miniatury_.get();
    e.przebuduj = [this] { stan_.reloadViewer(); };
    AkcjeListy a;
    a.pokaz = [this](int64_t id) { skokDoNotatki(id); };
    a.edytuj = [this](int64_t id) { editNote(id); };
    a.usun = [this](int64_t id) {
        // Deletion from the list asks for consent first.
        const bool usunieta = notatkaUsunZaZgoda(ekran_, *this, id);
        if (usunieta)
            odswiezWidok();
        return usunieta;
    };
    a.zdjecie = [this](int64_t id) {
        if (const Note* n = notatkaPoId(notatki(), id))
            showPhotoFull(ekran_, folderZalacznikow(), *n);
    };
    a.nagranie = [this](int64_t id) {
        if (const Note* n = notatkaPoId(notatki(), id))
            showAudioFull(ekran_, folderZalacznikow(), *n, uslugi_.otwieracz);
    };
    ::showNotes(ekran_, *this, std::move(e), std::move(a));
}

void NotatkiEkranu::skokDoNotatki(int64_t id)
{
    const Note* n = notatkaPoId(notatki(), id);
    if (!n)
        return;
    const int64_t nr = n->nr;
    // A plan still loading or a page missing from it is reported rather than jumped to.
    if (!widok_.gotowy()) {
        komunikat(QStringLiteral("Plan jeszcze się wczytuje - spróbuj za chwilę"));
        return;
    }
    if (!widok_.strona(n->page)) {
        komunikat(QStringLiteral("Notatka #%1: brak strony %2 w planie").arg(nr).arg(n->page));
        return;
    }
    try {
        const int page = n->page;
        const QPointF pin(n->x, n->y);
        // Twice the zoom that fits the page's width.
        const double zoom = 2 * widok_.zoomDoSzerokosci(page);
        // The layout moves with the zoom: take the zoom first, then centre on the pin at it.
        widok_.przejdzDo(widok_.pozycja(), zoom);
        // After the zoom, the pin's screen point is the page rectangle's corner plus the pin in
        // page layout; subtracting half the viewport centres it, e.g. a pin at (1000, 2000) in an
        // 800x600 viewport scrolls to (600, 1700).
        const QPointF l = widok_.prostokatyStron().at(page - 1).topLeft() + widok_.ukladStrony(page).naEkran(pin);
        const QSizeF v = widok_.viewport()->size();
        widok_.przejdzDo(l - QPointF(v.width() / 2, v.height() / 2), widok_.zoom());
        podswietlenie_.podswietl(nr);
    } catch (const std::exception& e) {
        komunikat(QStringLiteral("Nie udało się przejść do notatki #%1: ").arg(nr) + QString::fromUtf8(e.what()));
    }
}

void NotatkiEkranu::otworzZdjecie(const QString& nazwa)
{
    const auto sciezka = sciezkaZalacznika(folderZalacznikow(), nazwa);
    if (!sciezka || !QFileInfo::exists(*sciezka)) {
        komunikat(QStringLiteral("Brak pliku zdjęcia: ") + nazwa);
        return;
    }
    // The tap guard can refuse a repeat under the "foto" key, and then nothing happens.
    if (!stan_.tapGuard.allow(QStringLiteral("foto"), 800))
        return;
    const WynikOtwarcia w = otworzZalacznik(folderZalacznikow(), nazwa, uslugi_.otwieracz);
    if (w.stan != WynikOtwarcia::Stan::otwarty)
        komunikat(QStringLiteral("Nie udało się otworzyć ") + nazwa + QStringLiteral(": system nie otworzył pliku"));
}

const QList<Note>& NotatkiEkranu::notatki() const
{
    const OtwartyPlan* p = stan_.plan();
    // An empty member list when no plan is open, so the returned reference stays valid.
    return p ? p->dane.notes : brakPlanu_;
}

int64_t NotatkiEkranu::licznikNotatek() const
{
    const OtwartyPlan* p = stan_.plan();
    return p ? p->dane.licznikNotatek : 0;
}

void NotatkiEkranu::wykonaj(std::unique_ptr<KomendaPlanu> komenda)
{
    // The session commits it and tells planZmieniony, which redraws.
    stan_.sesja().wykonaj(std::move(komenda));
}

QString NotatkiEkranu::folderZalacznikow() const
{
    return fotoDir(stan_.pdfPath());
}

QSet<QString> NotatkiEkranu::ukryteTypy() const
{
    return stan_.preferencje().typyOff;
}

std::optional<Pomieszczenie> NotatkiEkranu::pomieszczenieW(int page, double x, double y) const
{
    const OtwartyPlan* p = stan_.plan();
    if (!p)
        return std::nullopt;
    if (const Pomieszczenie* r = pomieszczenieWPunkcie(p->dane.pomieszczenia, page, x, y))
        return *r;
    return std::nullopt;
}

void NotatkiEkranu::zatwierdz()
{
    // Throws so that callers such as openNoteEditor report the failure; on success the view is
    // redrawn and zmieniono emitted.
    if (!stan_.plan())
        throw std::runtime_error("notatki planu nie zostały wczytane - nic nie zapisuję");
    stan_.commit();
    odswiezWidok();
    emit zmieniono();
}

void NotatkiEkranu::komunikat(const QString& tekst)
{
    // Messages are dropped when the screen widget is gone.
    if (ekran_)
        ::komunikat(ekran_, tekst);
}
