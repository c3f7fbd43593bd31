/*
 * Drives the plan screen's three export buttons. The constructor stores each action's idle icon,
 * wires the buttons and builds a hidden progress strip. A press passes through zacznij, which
 * marks the action running and arms the progress delay. wTle then queues the build as an order on
 * the export writer; the order's second callback brings the result back, and zakoncz clears the
 * flag, hides or refreshes the strip, shows the message and emits zakonczono. odswiezPrzyciski
 * redraws every button from the running flags and keeps the spinner timer going while any action
 * runs.
 */
#include "app/export/eksport_ekran.h"

#include "app/diag/komunikaty.h"
#include "app/export/diag_eksportu.h"
#include "app/export/pisarz_eksportu.h"
#include "app/viewer/glify.h"
#include "app/viewer/ikona_pdf.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/teksty_ramki.h"
#include "app/viewer/viewer_page_state.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The cloud button's icon when no cloud folder exists: the grey cloud glyph at 24 px with a stroke
// drawn from corner to corner.
QIcon przekreslonaChmura()
{
    QPixmap p = ikonaGlifu(GlifRamki::Chmura, QColor(0x9E, 0x9E, 0x9E)).pixmap(24, 24);
    QPainter m(&p);
    m.setRenderHint(QPainter::Antialiasing);
    m.setPen(QPen(QColor(0x75, 0x75, 0x75), 2.2, Qt::SolidLine, Qt::RoundCap));
    m.drawLine(QPointF(3, 3), QPointF(21, 21));
    return QIcon(p);
}

// An arc turning around the button's centre while its action runs.
QIcon klatkaKolka(int krok, const QColor& kolor)
{
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter m(&p);
    m.setRenderHint(QPainter::Antialiasing);
    m.setPen(QPen(kolor, 2.6, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree, so each step moves the start by 30° clockwise
    // and 12 steps make a full turn; the 270° span leaves a 90° gap that shows the motion (krok 3
    // starts at -90°).
    m.drawArc(QRectF(4, 4, 16, 16), -krok * 30 * 16, 270 * 16);
    return QIcon(p);
}

// One per action: whether it is running, and the icon its button shows while idle.
struct Zadanie {
    bool trwa = false;
    QIcon ikona;
};

} // namespace

struct EksportEkranu::Stan {
    // Indexed by int(Akcja), so the enum order chmura, zip, pdf maps to slots 0, 1, 2.
    Zadanie zadania[3];
    // Fires every 80 ms while any action runs; at 12 steps per turn, one turn takes about 0.96 s.
    QTimer kolko;
    // Frame counter for the spinner; it only grows, and the arc's start angle follows from it.
    int krok = 0;
    // Single-shot delay, so the strip appears only for actions still running after kProgPostepuMs.
    QTimer progPostepu;
    QFrame* pasekPostepu = nullptr;
    QLabel* opisPostepu = nullptr;
};

EksportEkranu::EksportEkranu(QWidget* ekran, ViewerPageState& stan, PasekPlanu& pasek, std::optional<QString> folderChmury)
    : QObject(ekran), ekran_(ekran), stan_(stan), pasek_(pasek), folderChmury_(std::move(folderChmury)),
      pamiec_(std::make_shared<PamiecZdjecPdf>()), pisarz_(std::make_shared<PisarzEksportu>()), s_(std::make_unique<Stan>())
{
    // After the writers the plan screen was given (the workbook the attachments PDF embeds).
    stan_.sesja().dolaczPisarza(pisarz_);
    // The defaults show files through the platform and open folders with the desktop service; they
    // are public members, so they can be replaced.
    pokazPrzezMenedzer = pokazPlikPrzezMenedzer;
    otworzFolder = [](const QString& plik) { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(plik).absolutePath())); };
    // The message box is opened non-modally and deletes itself on close; dalej runs once it
    // finishes, whichever way it is closed.
    dialog = [this](const QString& tytul, const QString& tekst, std::function<void()> dalej) {
        auto* m = new QMessageBox(QMessageBox::Information, tytul, tekst, QMessageBox::Ok, ekran_);
        m->setAttribute(Qt::WA_DeleteOnClose);
        // Using this as the context means the continuation is dropped if the export object is
        // destroyed before the box closes.
        connect(m, &QMessageBox::finished, this, [dalej = std::move(dalej)] {
            if (dalej)
                dalej();
        });
        m->open();
    };
    // The idle icons are captured now because odswiezPrzyciski overwrites the button icons with
    // spinner frames; the ZIP and PDF buttons keep whatever icon they had at construction.
    s_->zadania[int(Akcja::chmura)].ikona = folderChmury_ ? ikonaGlifu(GlifRamki::Chmura, QColor(0x42, 0x42, 0x42)) : przekreslonaChmura();
    s_->zadania[int(Akcja::zip)].ikona = pasek_.udostepnij->icon();
    s_->zadania[int(Akcja::pdf)].ikona = pasek_.udostepnijPdf->icon();
    pasek_.chmura->setToolTip(podpowiedzChmury(folderChmury_.has_value()));
    connect(pasek_.chmura, &QToolButton::clicked, this, &EksportEkranu::wyslijDoChmury);
    connect(pasek_.udostepnij, &QToolButton::clicked, this, &EksportEkranu::udostepnijZip);
    connect(pasek_.udostepnijPdf, &QToolButton::clicked, this, &EksportEkranu::udostepnijPdfZZalacznikami);

    s_->kolko.setInterval(80);
    connect(&s_->kolko, &QTimer::timeout, this, [this] {
        ++s_->krok;
        odswiezPrzyciski();
    });
    s_->progPostepu.setSingleShot(true);
    s_->progPostepu.setInterval(kProgPostepuMs);
    connect(&s_->progPostepu, &QTimer::timeout, this, &EksportEkranu::pokazPostep);
    // Any state change, such as a document loading, re-evaluates which buttons are enabled.
    connect(&stan_, &ViewerPageState::zmiana, this, &EksportEkranu::odswiezPrzyciski);

    // The strip is a child of the screen, outside any layout; pokazPostep sets its geometry by
    // hand each time it is shown.
    s_->pasekPostepu = new QFrame(ekran);
    s_->pasekPostepu->setObjectName(QStringLiteral("postepEksportu"));
    s_->pasekPostepu->setStyleSheet(QStringLiteral("#postepEksportu { background: #E3F2FD; border-radius: 8px; }"));
    auto* v = new QVBoxLayout(s_->pasekPostepu);
    s_->opisPostepu = new QLabel(s_->pasekPostepu);
    v->addWidget(s_->opisPostepu);
    auto* bar = new QProgressBar(s_->pasekPostepu);
    // A range of 0 to 0 makes the bar an endless busy indicator, because no progress figure
    // exists.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    v->addWidget(bar);
    s_->pasekPostepu->hide();
    // Sets the initial enabled state, so no button is live before a document is loaded.
    odswiezPrzyciski();
}

EksportEkranu::~EksportEkranu() = default;

bool EksportEkranu::zajety(Akcja a) const
{
    return s_->zadania[int(a)].trwa;
}

// Returns nullptr only for a value outside the three enumerators.
PrzyciskPaska* EksportEkranu::przycisk(Akcja a) const
{
    switch (a) {
    case Akcja::chmura: return pasek_.chmura;
    case Akcja::zip: return pasek_.udostepnij;
    case Akcja::pdf: return pasek_.udostepnijPdf;
    }
    return nullptr;
}

void EksportEkranu::odswiezPrzyciski()
{
    bool ktores = false;
    for (Akcja a : {Akcja::chmura, Akcja::zip, Akcja::pdf}) {
        const Zadanie& z = s_->zadania[int(a)];
        PrzyciskPaska* b = przycisk(a);
        // Only the cloud action depends on a cloud folder; a button is enabled when its action is
        // available, is not running and a document is loaded.
        const bool dostepny = a != Akcja::chmura || folderChmury_.has_value();
        b->setEnabled(dostepny && !z.trwa && stan_.dokumentZaladowany());
        b->setIcon(z.trwa ? klatkaKolka(s_->krok, a == Akcja::pdf ? QColor(0xC6, 0x28, 0x28) : QColor(0x15, 0x65, 0xC0)) : z.ikona);
        // Exposes the running state as a dynamic property of the button.
        b->setProperty("zajety", z.trwa);
        ktores = ktores || z.trwa;
    }
    // Started only when inactive, because start() on a running timer would restart its interval.
    if (ktores && !s_->kolko.isActive())
        s_->kolko.start();
    if (!ktores)
        s_->kolko.stop();
}

// Returns without showing anything if the screen is gone or nothing runs; the running actions are
// listed in a fixed order: PDF, ZIP, cloud.
void EksportEkranu::pokazPostep()
{
    if (!ekran_)
        return;
    QStringList opisy;
    if (zajety(Akcja::pdf))
        opisy << QStringLiteral("PDF z załącznikami");
    if (zajety(Akcja::zip))
        opisy << QStringLiteral("paczka ZIP");
    if (zajety(Akcja::chmura))
        opisy << QStringLiteral("wysyłka do chmury");
    if (opisy.isEmpty())
        return;
    s_->opisPostepu->setText(QStringLiteral("Przygotowuję: ") + opisy.join(QStringLiteral(", ")) + QStringLiteral("…"));
    // Width is the screen minus 12 px on each side, capped at 420: a 300 px screen gives 276 at x
    // 12, a 1000 px screen gives 420 at x 290; the 64 px strip sits 20 px above the bottom.
    const int szer = std::min(ekran_->width() - 24, 420);
    s_->pasekPostepu->setGeometry((ekran_->width() - szer) / 2, ekran_->height() - 84, szer, 64);
    s_->pasekPostepu->show();
    s_->pasekPostepu->raise();
}

// The keys follow the enum order; a press is refused while its action runs or when the tap guard
// has seen the same key within kOdstepMs. False tells the caller to do nothing.
bool EksportEkranu::zacznij(Akcja a)
{
    static const char* klucze[] = {"cloud", "share", "sharepdf"};
    if (zajety(a) || !stan_.tapGuard.allow(QString::fromLatin1(klucze[int(a)]), kOdstepMs))
        return false;
    s_->zadania[int(a)].trwa = true;
    odswiezPrzyciski();
    // The delay is armed only if it is not already counting and the strip is not yet visible, so a
    // second action does not postpone a strip that is already due.
    if (!s_->progPostepu.isActive() && !s_->pasekPostepu->isVisible())
        s_->progPostepu.start();
    return true;
}

// Once no action runs, the pending delay is cancelled and the strip hidden; otherwise the strip
// text is rebuilt for the actions still running.
void EksportEkranu::zakoncz(Akcja a, const QString& komunikat)
{
    s_->zadania[int(a)].trwa = false;
    odswiezPrzyciski();
    if (!zajety(Akcja::chmura) && !zajety(Akcja::zip) && !zajety(Akcja::pdf)) {
        s_->progPostepu.stop();
        s_->pasekPostepu->hide();
    } else {
        pokazPostep();
    }
    // The leading :: reaches the free function, because the parameter has the same name; an empty
    // message shows nothing but is still emitted.
    if (ekran_ && !komunikat.isEmpty())
        ::komunikat(ekran_, komunikat);
    emit zakonczono(a, komunikat);
}

// Preferences are re-read on every export rather than cached.
UstawieniaWypalania EksportEkranu::ustawienia() const
{
    // The preferences as they are now: the notes list may have changed them since the plan opened.
    return UstawieniaWypalania::zPreferencji(PreferencjePlanu::czytaj(QSettings(), stan_.pdfPath()));
}

// The writer numbers each order, and that number is the only handle kept to check it later.
void EksportEkranu::zamow(ZamowienieEksportu z)
{
    const quint64 numer = pisarz_->zamow(std::move(z));
    // The commit may finish after this object is gone; the guarded pointer turns the continuation
    // into a no-op then.
    QPointer<EksportEkranu> ja(this);
    // A commit that stopped before its writers (another device holds the plan, the save failed)
    // leaves the order waiting: it runs from the document in memory instead.
    stan_.commit().then(this, [ja, numer] {
        // If the commit ran its writers, the order is no longer waiting and nothing more happens;
        // otherwise it runs once outside the commit, on the session's current snapshot.
        if (ja && ja->pisarz_->czeka(numer))
            ja->pisarz_->uruchomPoza(numer, ja->stan_.sesja().migawka());
    });
}

// The result structure is shared by both callbacks through a shared_ptr, so it outlives this call
// and carries the build's outcome to potem.
template <class W>
void EksportEkranu::wTle(std::function<W(const DaneWypalania&, PamiecZdjecPdf&, const PokazywaniePliku&, const QString&)> budowa,
                         std::function<void(EksportEkranu&, const W&, bool, const QString&)> potem)
{
    struct Wynik {
        W w;
        bool pokazany = false;
        QString blad;
    };
    auto wynik = std::make_shared<Wynik>();
    // The cache, settings, folder and show function are copied here, so the build callback reads
    // no member of this object.
    auto pamiec = pamiec_;
    const UstawieniaWypalania u = ustawienia();
    const QString folder = folderZapisu;
    auto pokaz = pokazPrzezMenedzer;
    QPointer<EksportEkranu> ja(this);
    // Any std::exception from the build becomes the error text, and W keeps its default value in
    // that case.
    zamow({[wynik, budowa = std::move(budowa), pamiec, u, folder, pokaz](const MigawkaPlanu& m) {
               try {
                   const DaneWypalania dane = daneWypalania(m.pdfPath, m.plan.dane, u);
                   // pokazany ends up true only if a show function exists and reports that it
                   // showed the saved file.
                   wynik->w = budowa(dane, *pamiec, [&](const QString& p) { wynik->pokazany = pokaz && pokaz(p); }, folder);
               } catch (const std::exception& e) {
                   wynik->blad = QString::fromUtf8(e.what());
               }
           },
           [ja, wynik, potem = std::move(potem)] {
               if (ja)
                   potem(*ja, wynik->w, wynik->pokazany, wynik->blad);
           }});
}

void EksportEkranu::udostepnijZip()
{
    if (!stan_.dokumentZaladowany() || !zacznij(Akcja::zip))
        return;
    wTle<WynikUdostepniania>(zipPlanu, [](EksportEkranu& e, const WynikUdostepniania& zip, bool pokazany, const QString& blad) {
        // An exception replaces the build's result with a failure carrying its text, and the
        // message is then built from that failure.
        const WynikUdostepniania w = blad.isEmpty() ? zip : WynikUdostepniania::porazka(blad);
        // A ZIP that was saved but not shown gets its containing folder opened instead.
        if (w.ok && !pokazany && e.otworzFolder)
            e.otworzFolder(*w.sciezka);
        e.zakoncz(Akcja::zip, komunikatZip(w));
    });
}

void EksportEkranu::udostepnijPdfZZalacznikami()
{
    if (!stan_.dokumentZaladowany() || !zacznij(Akcja::pdf))
        return;
    wTle<WynikPdfPlanu>(pdfZZalacznikami, [](EksportEkranu& e, const WynikPdfPlanu& pdf, bool pokazany, const QString& blad) {
        e.poPdf(pdf, pokazany, blad);
    });
}

// An exception, then a failed build, each end the action at once; a successful build goes through
// the missing-files dialog, then the no-media dialog, and only then zakoncz, so the button keeps
// spinning while a dialog is open.
void EksportEkranu::poPdf(const WynikPdfPlanu& pdf, bool pokazany, const QString& blad)
{
    if (!blad.isEmpty()) {
        diagEksportu(QStringLiteral("PDF wyjatek share=") + blad);
        zakoncz(Akcja::pdf, QStringLiteral("Nie udało się udostępnić PDF: ") + blad);
        return;
    }
    const WynikPdfZalaczniki& b = pdf.budowa;
    if (!b.ok) {
        zakoncz(Akcja::pdf, QStringLiteral("Nie udało się zbudować PDF: ") + b.komunikat);
        return;
    }
    if (pdf.zapis.ok && !pokazany && otworzFolder)
        otworzFolder(*pdf.zapis.sciezka);
    const QString koniec = komunikatPdf(b, pdf.zapis);
    // The dialogs one after another, then the closing message.
    auto brakMediow = [this, b, media = pdf.mediaWFolderze, koniec] {
        if (b.media().isEmpty() && dialog)
            dialog(QStringLiteral("PDF bez zdjęć i nagrań"), tekstBezMediow(b, media), [this, koniec] { zakoncz(Akcja::pdf, koniec); });
        else
            zakoncz(Akcja::pdf, koniec);
    };
    // Without a dialog function both texts are skipped and the closing message follows at once.
    if (!b.brakujace.isEmpty() && dialog)
        dialog(QStringLiteral("Brakuje plików z notatek"), tekstBrakujacychPlikow(b), brakMediow);
    else
        brakMediow();
}

// Without a cloud folder, the press only shows the hint text.
void EksportEkranu::wyslijDoChmury()
{
    if (!folderChmury_) {
        if (ekran_)
            ::komunikat(ekran_, podpowiedzChmury(false));
        return;
    }
    // Plans from a cloud folder open only where the cloud folder service exists; this platform
    // has none, so the button is never enabled here.
}
