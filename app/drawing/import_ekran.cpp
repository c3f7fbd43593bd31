/*
 * Runs the room import for the plan screen: the PDF is read on a worker thread, the user picks
 * layers, rooms are extracted on a worker, a summary is shown, and the rooms are handed to the
 * plan through the context's callbacks. trwa_ blocks a second start until koniec clears it and
 * emits zakonczony, and every path of the flow ends there. zapamietane_ keeps the last confirmed
 * layer pair for later files, and postep_ holds the progress dialog of the worker currently
 * running, if one is open.
 */
#include "app/drawing/import_ekran.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <fstream>

namespace kelvaro::drawing {

namespace {

// A drawing reading that takes longer than this shows its progress indicator.
constexpr int kPostepPoMs = 500;

// Three outcomes: blad set means the file could not be read; an empty blad with no rysunek means
// the bytes are not a readable drawing; otherwise rysunek and its layers are filled.
struct Odczyt {
    QString blad;                               // reading the file failed
    std::shared_ptr<const PdfRysunek> rysunek;  // none: not a readable drawing
    std::vector<WarstwaRysunku> warstwy;
};

// Opening at the end lets tellg give the file size. A failed tellg of -1 is clamped to 0, and
// reading zero bytes then succeeds, so the empty data goes to the PDF reader.
Odczyt czytaj(const QString& plik, const ZakresRysunku& zakres)
{
    Odczyt o;
    // encodeName converts the path to the local 8-bit encoding that std::ifstream expects.
    std::ifstream in(QFile::encodeName(plik).toStdString(), std::ios::binary | std::ios::ate);
    if (!in) {
        o.blad = QStringLiteral("nie można otworzyć pliku");
        return o;
    }
    std::string dane(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    if (!in.read(dane.data(), static_cast<std::streamsize>(dane.size()))) {
        o.blad = QStringLiteral("błąd odczytu");
        return o;
    }
    if (auto r = wczytajRysunekPdf(std::move(dane), zakres)) {
        o.warstwy = warstwyRysunkuZKategoria(*r);
        o.rysunek = std::make_shared<const PdfRysunek>(std::move(*r));
    }
    return o;
}

} // namespace

ImportPomieszczenEkran::ImportPomieszczenEkran(QWidget* rodzic, KontekstImportu kontekst)
    : QObject(rodzic), rodzic_(rodzic), k_(std::move(kontekst))
{
}

ImportPomieszczenEkran::~ImportPomieszczenEkran() = default;

// Runs praca on the QtConcurrent pool and calls potem on this object's thread. If the work is
// still running after 500 ms, a progress dialog opens, and cancelling it ends the flow while the
// worker keeps running unobserved.
template <typename Wynik>
void ImportPomieszczenEkran::wTle(std::function<Wynik()> praca, std::function<void(Wynik)> potem)
{
    auto* obserwator = new QFutureWatcher<Wynik>(this);
    auto* zegar = new QTimer(this);
    zegar->setSingleShot(true);
    // A flag shared by both lambdas, so cancelling can suppress potem when the worker finishes
    // later.
    auto porzucone = std::make_shared<bool>(false);
    connect(zegar, &QTimer::timeout, this, [this, porzucone] {
        // Only one progress dialog at a time; postep_ is reset when a worker finishes.
        if (postep_)
            return;
        postep_ = new QProgressDialog(QStringLiteral("Czytam rysunek…"), QStringLiteral("Anuluj"), 0, 0, rodzic_);
        postep_->setObjectName(QStringLiteral("postepImportu"));
        postep_->setWindowTitle(QStringLiteral("Import pomieszczeń"));
        postep_->setAttribute(Qt::WA_DeleteOnClose);
        postep_->setMinimumDuration(0);
        connect(postep_, &QProgressDialog::canceled, this, [this, porzucone] {
            // The worker finishes on its own; its result is dropped.
            *porzucone = true;
            koniec();
        });
        postep_->open();
    });
    connect(obserwator, &QFutureWatcher<Wynik>::finished, this, [this, obserwator, zegar, porzucone, potem] {
        zegar->stop();
        zegar->deleteLater();
        obserwator->deleteLater();
        if (postep_) {
            QProgressDialog* p = postep_;
            postep_ = nullptr;
            // Closing a QProgressDialog emits canceled, which would mark the result as dropped and
            // end the flow, so signals are blocked first.
            p->blockSignals(true);
            p->close();
        }
        if (!*porzucone)
            potem(obserwator->result());
    });
    obserwator->setFuture(QtConcurrent::run(std::move(praca)));
    // The timer starts after the work is queued, so short work finishes and stops the timer before
    // any dialog appears.
    zegar->start(kPostepPoMs);
}

void ImportPomieszczenEkran::koniec()
{
    trwa_ = false;
    emit zakonczony();
}

void ImportPomieszczenEkran::importPomieszczenZPliku(const QString& plik,
                                                     std::function<void(std::optional<ImportPomieszczen>)> dalej)
{
    const QString nazwa = QFileInfo(plik).fileName();
    wTle<Odczyt>([plik] { return czytaj(plik, zakresImportu()); }, [this, plik, nazwa, dalej](Odczyt o) {
        if (!o.blad.isEmpty()) {
            k_.komunikat(QStringLiteral("Nie udało się odczytać „") + nazwa + QStringLiteral("”: ") + o.blad);
            dalej(std::nullopt);
            return;
        }
        // One shared reading serves both the layer dialog's callback and the extraction worker
        // without copying the drawing.
        const auto odczyt = std::make_shared<const Odczyt>(std::move(o));
        const auto wyciagnij = [this, plik, nazwa, dalej, o = odczyt](WyborWarstw w) {
            // Remembered on confirmation, so the next file's dialog starts from these layers if it
            // has them.
            zapamietane_ = w;
            const int kolor = k_.kolorNowego;
            // The colour and counter are read on the GUI thread, and only these values are passed
            // to the worker.
            const int64_t licznik = k_.licznik();
            wTle<std::optional<ImportPomieszczen>>(
                [o, plik, w, kolor, licznik]() -> std::optional<ImportPomieszczen> {
                    try {
                        if (!o->rysunek) {
                            ImportPomieszczen nieczytelny;
                            nieczytelny.komunikaty << QStringLiteral("To nie jest PDF albo plik jest uszkodzony");
                            return nieczytelny;
                        }
                        // The first reading kept the shapes of layers named as outline layers only.
                        if (w.first && !kWzWarstwaObszar().match(*w.first).hasMatch())
                            if (const Odczyt ponownie = czytaj(plik, zakresImportu(w.first)); ponownie.rysunek)
                                return zRysunku(*ponownie.rysunek, kolor, licznik, w.first, w.second);
                        return zRysunku(*o->rysunek, kolor, licznik, w.first, w.second);
                    } catch (const std::exception&) {
                        return std::nullopt;
                    }
                },
                [this, nazwa, dalej](std::optional<ImportPomieszczen> wynik) {
                    if (!wynik)
                        k_.komunikat(QStringLiteral("Nie udało się odczytać pomieszczeń z „") + nazwa
                                     + QStringLiteral("”: błąd odczytu rysunku"));
                    dalej(std::move(wynik));
                });
        };
        // A drawing without layers skips the dialog, and both layers are recognised by name.
        if (odczyt->warstwy.empty()) {
            wyciagnij({std::nullopt, std::nullopt});
            return;
        }
        QDialog* d = pokazWyborWarstw(rodzic_, odczyt->warstwy, nazwa, poczatkowyWybor(odczyt->warstwy, zapamietane_),
                                      wyciagnij);
        // Cancelling the layer choice passes none on, which ends the flow in pomieszczenieImport.
        connect(d, &QDialog::rejected, this, [dalej] { dalej(std::nullopt); });
    });
}

void ImportPomieszczenEkran::pomieszczenieImport()
{
    // A second start while the flow runs is ignored.
    if (trwa_)
        return;
    trwa_ = true;
    const QString nazwaPlanu = QFileInfo(k_.pdfPath).fileName();
    importPomieszczenZPliku(k_.pdfPath, [this, nazwaPlanu](std::optional<ImportPomieszczen> wynik) {
        if (!wynik) {
            koniec();
            return;
        }
        if (!wynik->pusty()) {
            pokazPodsumowanie(*wynik, nazwaPlanu);
            return;
        }
        // When no rooms are found, the dialog offers another file, and its callback runs the same
        // reading for the chosen file.
        QDialog* d = pokazBrakPomieszczen(rodzic_, nazwaPlanu, wynik->komunikaty, [this] {
            const std::optional<QString> plik = k_.wybierzPlik(rodzic_);
            if (!plik) {
                koniec();
                return;
            }
            const QString nazwa = QFileInfo(*plik).fileName();
            importPomieszczenZPliku(*plik, [this, nazwa](std::optional<ImportPomieszczen> inny) {
                if (!inny) {
                    koniec();
                } else if (inny->pusty()) {
                    k_.komunikat(QStringLiteral("W tym PDF-ie też nie ma pomieszczeń — ")
                                 + (inny->komunikaty.isEmpty() ? QStringLiteral("brak warstwy „pomieszczenia_obszar”")
                                                               : inny->komunikaty.first()));
                    koniec();
                } else {
                    pokazPodsumowanie(*inny, nazwa);
                }
            });
        });
        connect(d, &QDialog::rejected, this, &ImportPomieszczenEkran::koniec);
    });
}

void ImportPomieszczenEkran::pokazPodsumowanie(const ImportPomieszczen& wynik, const QString& nazwa)
{
    const std::optional<double> skalaPlanu = k_.skala();
    // Copied into a shared pointer, so the callback owns the result after the dialog and the
    // caller's value are gone.
    auto w = std::make_shared<ImportPomieszczen>(wynik);
    QDialog* d = pokazPodsumowanieImportu(
        rodzic_, wynik, nazwa, pomieszczenNaStronachImportu(k_.pomieszczenia(), wynik), skalaPlanu,
        [this, w, nazwa](bool uzyjSkaliRysunku) {
            // Numbered from the counter as it is now: the plan may have changed meanwhile.
            std::vector<Pomieszczenie> nowe =
                pomieszczeniaDoPlanu(*w, k_.licznik(), QDateTime::currentMSecsSinceEpoch());
            // The scale is decided against the plan's current scale, not skalaPlanu captured when
            // the dialog opened.
            k_.dodaj(std::move(nowe), skalaPoImporcie(k_.skala(), w->skala, uzyjSkaliRysunku));
            k_.komunikat(komunikatPoImporcie(*w, nazwa));
            koniec();
        });
    // Cancelling the summary ends the flow without adding anything.
    connect(d, &QDialog::rejected, this, &ImportPomieszczenEkran::koniec);
}

} // namespace kelvaro::drawing
