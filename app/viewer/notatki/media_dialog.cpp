#include "app/viewer/notatki/media_dialog.h"

#include "app/diag/komunikaty.h"
#include "app/viewer/notatki/lista_notatek.h"
#include "app/viewer/notatki/note_style.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

OtwieraczPlikow otwieraczSystemowy()
{
    return [](const QUrl& u) { return QDesktopServices::openUrl(u); };
}

bool otworzPlikNotatki(QWidget* ekran, const QString& folder, const QString& nazwa, RodzajPliku rodzaj,
                       const OtwieraczPlikow& otwieracz)
{
    const WynikOtwarcia w = otworzZalacznik(folder, nazwa, otwieracz);
    const QString powod = w.stan == WynikOtwarcia::Stan::odmowa ? QStringLiteral("plik spoza folderu załączników")
                                                                 : QStringLiteral("brak programu, który go otworzy");
    switch (w.stan) {
    case WynikOtwarcia::Stan::otwarty:
        return true;
    case WynikOtwarcia::Stan::brakPliku:
        komunikat(ekran, (rodzaj == RodzajPliku::zdjecie    ? QStringLiteral("Brak pliku zdjęcia: ")
                          : rodzaj == RodzajPliku::nagranie ? QStringLiteral("Brak pliku nagrania: ")
                                                            : QStringLiteral("Brak pliku filmu: ")) +
                             nazwa);
        return false;
    case WynikOtwarcia::Stan::odmowa:
    case WynikOtwarcia::Stan::blad:
        if (rodzaj == RodzajPliku::zdjecie)
            komunikat(ekran, QStringLiteral("Nie udało się otworzyć ") + nazwa + QStringLiteral(": ") + powod);
        else
            komunikat(ekran, QStringLiteral("Nie udało się odtworzyć: ") + powod);
        return false;
    }
    return false;
}

namespace {

// Wheel zooms around the pointer, dragging pans.
class PodgladZdjecia : public QGraphicsView {
public:
    using QGraphicsView::QGraphicsView;

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        const double k = e->angleDelta().y() > 0 ? 1.25 : 0.8;
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        scale(k, k);
    }
};

} // namespace

ZdjecieDialog::ZdjecieDialog(const QString& sciezka, const QString& stopka, QWidget* rodzic) : QDialog(rodzic)
{
    setWindowTitle(QFileInfo(sciezka).fileName());
    auto* uklad = new QVBoxLayout(this);
    auto* scena = new QGraphicsScene(this);
    QImageReader r(sciezka);
    r.setAutoTransform(true);
    // A 60-megapixel photo is shown at screen size; zooming in needs no more than that.
    const QSize pelny = r.size();
    if (pelny.isValid() && std::max(pelny.width(), pelny.height()) > 4096)
        r.setScaledSize(pelny.scaled(4096, 4096, Qt::KeepAspectRatio));
    const QImage obraz = r.read();
    auto* widok = new PodgladZdjecia(scena, this);
    widok->setObjectName(QStringLiteral("zdjecie"));
    widok->setDragMode(QGraphicsView::ScrollHandDrag);
    if (!obraz.isNull())
        scena->addPixmap(QPixmap::fromImage(obraz))->setTransformationMode(Qt::SmoothTransformation);
    else
        scena->addText(QStringLiteral("Nie da się wyświetlić zdjęcia"));
    uklad->addWidget(widok, 1);
    auto* dol = new QHBoxLayout;
    auto* opis = new QLabel(stopka, this);
    opis->setObjectName(QStringLiteral("stopka"));
    dol->addWidget(opis, 1);
    auto* zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::accept);
    dol->addWidget(zamknij);
    uklad->addLayout(dol);
    resize(900, 700);
}

void showPhotoFull(QWidget* rodzic, const QString& folder, const Note& n)
{
    const QString nazwa = n.photo.value_or(QString());
    const auto sciezka = sciezkaZalacznika(folder, nazwa);
    if (!sciezka || !QFileInfo(*sciezka).isFile()) {
        komunikat(rodzic, QStringLiteral("Brak pliku zdjęcia: ") + nazwa);
        return;
    }
    ZdjecieDialog d(*sciezka, QStringLiteral("#%1 · %2").arg(n.nr).arg(nazwa), rodzic);
    d.exec();
}

NagranieDialog::NagranieDialog(const QString& folder, const Note& n, const OtwieraczPlikow& otwieracz, QWidget* rodzic)
    : QDialog(rodzic)
{
    const QString nazwa = n.audio.value_or(QString());
    const auto sciezka = sciezkaZalacznika(folder, nazwa);
    const bool jest = sciezka && QFileInfo(*sciezka).isFile();
    setWindowTitle(QStringLiteral("Notatka głosowa"));
    auto* uklad = new QVBoxLayout(this);
    auto* panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFixedHeight(220);
    panel->setAlignment(Qt::AlignCenter);
    const QColor kolor = noteColorFor(n);
    panel->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:12px;").arg(kolor.name()));
    const QString czas = n.audioMs ? sekundyNagrania(*n.audioMs) : QStringLiteral("nieznany czas");
    panel->setText(QStringLiteral("<div style='font-size:64px'>%1</div><div style='font-size:18px'>%2</div>")
                       .arg(jest ? QStringLiteral("〰") : QStringLiteral("⚠"), czas));
    uklad->addWidget(panel);
    auto* dol = new QHBoxLayout;
    auto* opis = new QLabel(QStringLiteral("#%1 · str. %2\n%3").arg(n.nr).arg(n.page).arg(nazwa), this);
    opis->setObjectName(QStringLiteral("stopka"));
    opis->setMaximumHeight(opis->fontMetrics().lineSpacing() * 2 + 4);
    dol->addWidget(opis, 1);
    auto* odtworz = new QPushButton(jest ? QStringLiteral("Odtwórz") : QStringLiteral("brak pliku"), this);
    odtworz->setObjectName(QStringLiteral("odtworz"));
    odtworz->setEnabled(jest);
    connect(odtworz, &QPushButton::clicked, this,
            [this, folder, nazwa, otwieracz] { otworzPlikNotatki(this, folder, nazwa, RodzajPliku::nagranie, otwieracz); });
    dol->addWidget(odtworz);
    auto* zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::accept);
    dol->addWidget(zamknij);
    uklad->addLayout(dol);
    resize(420, 320);
}

void showAudioFull(QWidget* rodzic, const QString& folder, const Note& n, const OtwieraczPlikow& otwieracz)
{
    NagranieDialog d(folder, n, otwieracz, rodzic);
    d.exec();
}
