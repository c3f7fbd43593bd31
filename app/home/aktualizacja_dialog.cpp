/*
 * Runs the update button and the dialogs of a check the user asked for. The button keeps the newer
 * version: ustawNowsza sets the icon, tooltip and the dot that paintEvent draws, and
 * ustawSprawdzanie disables the button and draws a ring. pokazDialogAktualizacji picks one of
 * three dialogs built by one helper. Each dialog button closes its dialog before running its
 * action. A browser that fails to open is reported only while the parent still exists and is
 * visible.
 */
#include "app/home/aktualizacja_dialog.h"

#include "app/diag/komunikaty.h"
#include "app/viewer/glify.h"
#include "app/home/link.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

PrzyciskAktualizacji::PrzyciskAktualizacji(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("aktualizuj"));
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    // Starts with no newer version, so the icon and tooltip are set from the start.
    ustawNowsza({});
}

void PrzyciskAktualizacji::ustawNowsza(const QString& wersja)
{
    nowsza_ = wersja;
    setIcon(ikonaAktualizacji(!wersja.isEmpty()));
    setToolTip(wersja.isEmpty() ? QStringLiteral("Aktualizuj — pobierz najnowszą wersję")
                                : QStringLiteral("Aktualizuj — jest wersja ") + wersja);
    update();
}

void PrzyciskAktualizacji::ustawSprawdzanie(bool trwa)
{
    sprawdzanie_ = trwa;
    // Disabled so it cannot be clicked again while the check runs.
    setEnabled(!trwa);
    update();
}

void PrzyciskAktualizacji::paintEvent(QPaintEvent* ev)
{
    QToolButton::paintEvent(ev);
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    if (sprawdzanie_) {
        // A small ring over the icon while the check runs.
        g.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // Qt arcs use sixteenths of a degree: this one starts at 90° (the top) and sweeps 270°,
        // leaving a quarter gap, in a 14 px ring centred on the button.
        g.drawArc(QRectF(width() / 2.0 - 7, height() / 2.0 - 7, 14, 14), 90 * 16, 270 * 16);
    }
    if (!nowsza_.isEmpty()) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor::fromRgb(kKolorKropki));
        // The dot sits in the top-right corner, 2 px in from the top and right edges.
        g.drawEllipse(QRectF(width() - kKropka - 2, 2, kKropka, kKropka));
    }
}

namespace {

struct Przycisk {
    QString tekst;
    QIcon ikona;
    std::function<void()> akcja; // runs after the dialog has closed; empty just closes
};

QDialog* dialog(QWidget* rodzic, const QString& tytul, const QString& tekst, const QList<Przycisk>& przyciski)
{
    auto* d = new QDialog(rodzic);
    d->setObjectName(QStringLiteral("dialogAktualizacji"));
    // The dialog deletes itself when closed, so the returned pointer is valid only until then.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(tytul);
    auto* v = new QVBoxLayout(d);
    auto* naglowek = new QLabel(tytul, d);
    naglowek->setObjectName(QStringLiteral("tytul"));
    QFont f = naglowek->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    naglowek->setFont(f);
    v->addWidget(naglowek);
    auto* opis = new QLabel(tekst, d);
    opis->setObjectName(QStringLiteral("tekst"));
    // Selectable so a shown address can be copied.
    opis->setTextInteractionFlags(Qt::TextSelectableByMouse);
    opis->setWordWrap(true);
    v->addWidget(opis);
    auto* pole = new QDialogButtonBox(d);
    for (const Przycisk& p : przyciski) {
        auto* b = pole->addButton(p.tekst, QDialogButtonBox::ActionRole);
        b->setIcon(p.ikona);
        // The lambda holds its own copy of the action, and closing first means the action runs
        // with the dialog already hidden.
        QObject::connect(b, &QPushButton::clicked, d, [d, akcja = p.akcja] {
            d->close();
            if (akcja)
                akcja();
        });
    }
    v->addWidget(pole);
    // open() shows the dialog window-modal and returns at once.
    d->open();
    return d;
}

void otworzLubPowiedz(QPointer<QWidget> rodzic, const QString& adres)
{
    // The QPointer lets a parent deleted meanwhile suppress the message instead of being used.
    if (!otworzStrone(adres) && rodzic && rodzic->isVisible())
        komunikat(rodzic, QStringLiteral("Nie udało się otworzyć przeglądarki. Adres: ") + adres);
}

} // namespace

QDialog* pokazDialogAktualizacji(QWidget* rodzic, const std::optional<Wydanie>& wydanie, const QString& wlasna,
                                 bool zInstalatora)
{
    const QPointer<QWidget> r(rodzic);
    // No release information: offer the download page for a manual update.
    if (!wydanie) {
        const QString strona = stronaPobierania();
        return dialog(rodzic, QStringLiteral("Nie udało się sprawdzić"),
                      QStringLiteral("Brak połączenia ze stroną ") + nazwaStronyProducenta() +
                          QStringLiteral(".\n\nSprawdź internet i spróbuj ponownie albo pobierz wersję ręcznie:\n") + strona,
                      {{QStringLiteral("Zamknij"), {}, {}},
                       {QStringLiteral("Otwórz stronę"), {}, [r, strona] { otworzLubPowiedz(r, strona); }}});
    }
    if (czyNowsza(wydanie->wersja, wlasna)) {
        // The size of the package matching the installation, else the overall size; the size is
        // left out when none is known.
        QString rozmiar = zInstalatora ? wydanie->rozmiarInstalatoraMb() : wydanie->rozmiarPortableMb();
        if (rozmiar.isEmpty())
            rozmiar = wydanie->rozmiarMb();
        QString tekst = QStringLiteral("Masz: ") + wlasna + QStringLiteral("\nNajnowsza: ") + wydanie->wersja;
        if (!rozmiar.isEmpty())
            tekst += QStringLiteral(" · ") + rozmiar;
        const QString data = wydanie->dataEtykieta();
        if (!data.isEmpty())
            tekst += QStringLiteral(" · ") + data;
        tekst += QStringLiteral("\n\n");
        tekst += zInstalatora ? QStringLiteral("Pobiorę instalator dla Windows (.exe) — uruchom go, a nadpisze "
                                               "zainstalowaną wersję. Plany i notatki zostają, aktualizacja ich nie rusza.")
                              : QStringLiteral("Pobiorę paczkę portable (.zip) — rozpakuj ją i uruchom Kelvaro.exe z "
                                               "nowego katalogu. Plany i notatki zostają, aktualizacja ich nie rusza.");
        const QString cel = celAktualizacji(*wydanie, zInstalatora);
        // The icon comes from the parent's style; without a parent the button has no icon.
        const QIcon pobierz = rodzic ? rodzic->style()->standardIcon(QStyle::SP_ArrowDown) : QIcon();
        return dialog(rodzic, QStringLiteral("Jest nowsza wersja"), tekst,
                      {{QStringLiteral("Później"), {}, {}},
                       {zInstalatora ? QStringLiteral("Pobierz instalator") : QStringLiteral("Pobierz portable (ZIP)"),
                        pobierz, [r, cel] { otworzLubPowiedz(r, cel); }}});
    }
    // Reached whenever the release is not newer, including when the own version is higher.
    return dialog(rodzic, QStringLiteral("Masz najnowszą wersję"),
                  QStringLiteral("Zainstalowana wersja: ") + wlasna + QStringLiteral(".\nNa stronie jest ta sama wersja (") +
                      wydanie->wersja + QStringLiteral(")."),
                  {{QStringLiteral("OK"), {}, {}}});
}
