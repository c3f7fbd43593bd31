/*
 * Builds the note preview dialog and the delete that asks first. The constructor lays out a
 * scrolling column of fixed width: the room line with its colour square, the note text, an
 * optional photo scaled to that width and an optional video row. Below it is a row with the
 * voice-note player and the Edytuj, Usuń and OK buttons. Each of those three buttons only stores
 * its choice in wybor_ and accepts, so the caller reads wybor() after exec. notatkaUsunZaZgoda
 * finds the note by id, shows the question built by trescPytaniaUsun, and deletes only when the
 * destructive button was clicked.
 */
#include "app/viewer/notatki/podglad_notatki_dialog.h"

#include "app/model/kody.h"
#include "app/viewer/notatki/lista_notatek.h"
#include "app/viewer/notatki/media_dialog.h"
#include "app/viewer/notatki/plan_notatek.h"
#include "app/viewer/glify.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

QString liniaPomieszczenia(const PlanNotatek& plan, const Note& n)
{
    // The room is looked up at the note's page and position; an empty result gives the "poza
    // obrysami" text.
    const auto p = plan.pomieszczenieW(n.page, n.x, n.y);
    return p ? QStringLiteral("Pomieszczenie: ") + p->opis() : QStringLiteral("Pomieszczenie: poza obrysami");
}

PodgladNotatkiDialog::PodgladNotatkiDialog(const PlanNotatek& plan, const Note& n, int szerokoscEkranu,
                                           OtwieraczPlikow otwieracz, QWidget* parent)
    : QDialog(parent), szerokosc_(std::min(410, std::max(0, (szerokoscEkranu - 120) / 2)))
{
    setWindowTitle(QStringLiteral("Notatka #%1, str. %2").arg(n.nr).arg(n.page));
    const QString folder = plan.folderZalacznikow();
    auto* uklad = new QVBoxLayout(this);
    auto* przewijanie = new QScrollArea(this);
    przewijanie->setWidgetResizable(true);
    przewijanie->setFrameShape(QFrame::NoFrame);
    auto* tresc = new QWidget(przewijanie);
    tresc->setFixedWidth(std::max(szerokosc_, 120));
    auto* t = new QVBoxLayout(tresc);
    t->setContentsMargins(0, 0, 0, 0);

    const auto pom = plan.pomieszczenieW(n.page, n.x, n.y);
    auto* pomieszczenie = new QLabel(tresc);
    pomieszczenie->setObjectName(QStringLiteral("pomieszczenie"));
    // Only the low 24 bits of the colour are kept, written as six zero-padded hex digits, so
    // 0x0A0B0C becomes "0a0b0c". A note outside every room gets a bold question mark instead.
    const QString glif = pom ? QStringLiteral("<span style='color:#%1'>■</span> ").arg(pom->rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                             : QStringLiteral("<b>?</b> ");
    // The label shows rich text because of the coloured span, so the room line is escaped to keep
    // characters like < or & literal.
    pomieszczenie->setText(glif + liniaPomieszczenia(plan, n).toHtmlEscaped());
    t->addWidget(pomieszczenie);
    auto* tekst = new QLabel(widokNotatki(n.text), tresc);
    tekst->setObjectName(QStringLiteral("tekst"));
    tekst->setWordWrap(true);
    tekst->setTextInteractionFlags(Qt::TextSelectableByMouse);
    t->addWidget(tekst);
    // The photo row appears only when a photo name is set and is not empty.
    if (n.photo && !n.photo->isEmpty()) {
        auto* foto = new QLabel(tresc);
        foto->setObjectName(QStringLiteral("zdjecie"));
        const int w = std::max(szerokosc_, 120);
        QImage img;
        // When no file is found for the name, img stays null and the label falls back to the
        // missing-file text.
        if (const auto s = plikZalacznika(folder, *n.photo)) {
            QImageReader r(*s);
            // Auto-transform applies the orientation stored in the image, so rotated camera photos
            // show upright.
            r.setAutoTransform(true);
            const QSize pelny = r.size();
            // A photo wider than the column is decoded already reduced, which keeps large photos
            // cheap. For example, 4000×3000 read into a width of 410 comes out at about 410×307.
            if (pelny.isValid() && pelny.width() > w)
                r.setScaledSize(pelny.scaled(QSize(w, pelny.height()), Qt::KeepAspectRatio));
            img = r.read();
        }
        if (!img.isNull())
            foto->setPixmap(QPixmap::fromImage(img.scaledToWidth(std::min(w, img.width()), Qt::SmoothTransformation)));
        else
            foto->setText(QStringLiteral("Brak pliku zdjęcia: ") + *n.photo);
        t->addWidget(foto);
    }
    if (n.wideo && !n.wideo->isEmpty()) {
        auto* w = new QHBoxLayout;
        auto* glifFilmu = new QLabel(tresc);
        glifFilmu->setPixmap(obrazGlifu(GlifRamki::Film, palette().color(QPalette::WindowText), 20));
        w->addWidget(glifFilmu);
        auto* opis = new QLabel(QStringLiteral("Film ") + rozmiarZalacznikaPliku(folder, *n.wideo), tresc);
        opis->setObjectName(QStringLiteral("film"));
        w->addWidget(opis, 1);
        auto* graj = new QPushButton(QStringLiteral("Odtwórz"), tresc);
        // The folder, the file name and the opener are captured by value, so the button keeps
        // working whatever happens to the Note passed in.
        const QString plik = *n.wideo;
        connect(graj, &QPushButton::clicked, this,
                [this, folder, plik, otwieracz] { otworzPlikNotatki(this, folder, plik, RodzajPliku::film, otwieracz); });
        w->addWidget(graj);
        t->addLayout(w);
    }
    t->addStretch();
    przewijanie->setWidget(tresc);
    // The content keeps its width and its text wraps inside it: no sideways scrolling, room for
    // the vertical bar, and as tall as the text and photo are, within the screen.
    przewijanie->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height the column needs at its fixed width, with wrapped text and the photo included.
    const int wysokoscTresci = t->totalHeightForWidth(tresc->width());
    // The parent's screen is used, else the primary one; with no screen at all a height of 768 is
    // assumed.
    const QScreen* ekran = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int dostepna = ekran ? ekran->availableGeometry().height() : 768;
    // The minimum width leaves room for the vertical scroll bar beside the fixed-width content.
    przewijanie->setMinimumWidth(tresc->width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    // As tall as the content, but at most the available height minus 200, and that cap never drops
    // below 120. For example, content 900 on an available 1000 gives 800, while content 300 gives
    // 300.
    przewijanie->setMinimumHeight(std::min(wysokoscTresci, std::max(120, dostepna - 200)));
    uklad->addWidget(przewijanie, 1);

    auto* akcje = new QHBoxLayout;
    // The voice note sits in the bottom row, outside the scroll area, so it stays visible when the
    // text is long.
    if (n.audio && !n.audio->isEmpty()) {
        auto* glifGlosu = new QLabel(this);
        glifGlosu->setPixmap(obrazGlifu(GlifRamki::Glosnik, palette().color(QPalette::WindowText), 20));
        akcje->addWidget(glifGlosu);
        // The length is added only when the recording's milliseconds are known.
        auto* opis = new QLabel(n.audioMs ? QStringLiteral("Notatka głosowa · ") + sekundyNagrania(*n.audioMs)
                                          : QStringLiteral("Notatka głosowa"),
                                this);
        opis->setObjectName(QStringLiteral("glos"));
        akcje->addWidget(opis);
        auto* graj = new QPushButton(QStringLiteral("Odtwórz"), this);
        const QString plik = *n.audio;
        connect(graj, &QPushButton::clicked, this,
                [this, folder, plik, otwieracz] { otworzPlikNotatki(this, folder, plik, RodzajPliku::nagranie, otwieracz); });
        akcje->addWidget(graj);
    }
    akcje->addStretch();
    auto* edytuj = new QPushButton(QStringLiteral("Edytuj"), this);
    auto* usun = new QPushButton(QStringLiteral("Usuń"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // Enter closes with OK.
    ok->setDefault(true);
    // Edit and delete do nothing here; they only record the choice for the caller and close the
    // dialog.
    connect(edytuj, &QPushButton::clicked, this, [this] { wybor_ = Wybor::edytuj; accept(); });
    connect(usun, &QPushButton::clicked, this, [this] { wybor_ = Wybor::usun; accept(); });
    connect(ok, &QPushButton::clicked, this, [this] { wybor_ = Wybor::ok; accept(); });
    akcje->addWidget(edytuj);
    akcje->addWidget(usun);
    akcje->addWidget(ok);
    uklad->addLayout(akcje);
}

QString trescPytaniaUsun(const Note& n)
{
    QString t = QStringLiteral("strona %1").arg(n.page);
    QStringList linie = widokNotatki(n.text).split(u'\n');
    if (linie.size() > 8) {
        linie = linie.mid(0, 8);
        linie.last() += QStringLiteral("…");
    }
    // Trimmed after joining, so a text of only blank lines adds no paragraph.
    const QString tekst = linie.join(u'\n').trimmed();
    if (!tekst.isEmpty())
        t += QStringLiteral("\n\n") + tekst;
    if (maZdjecie(n) || maNagranie(n) || maFilm(n))
        t += QStringLiteral("\n\nPliki załączników też zostaną usunięte.");
    return t;
}

bool notatkaUsunZaZgoda(QWidget* ekran, PlanNotatek& plan, int64_t id)
{
    // An unknown id returns false without showing anything.
    const Note* n = notatkaPoId(plan.notatki(), id);
    if (!n)
        return false;
    QMessageBox pytanie(ekran);
    pytanie.setWindowTitle(QStringLiteral("Usunąć notatkę #%1?").arg(n->nr));
    pytanie.setText(trescPytaniaUsun(*n));
    auto* anuluj = pytanie.addButton(QStringLiteral("Anuluj"), QMessageBox::RejectRole);
    auto* usun = pytanie.addButton(QStringLiteral("Usuń"), QMessageBox::DestructiveRole);
    // Cancel is the default, so Enter does not delete.
    pytanie.setDefaultButton(anuluj);
    pytanie.exec();
    // Escape or closing the window also counts as not deleting.
    if (pytanie.clickedButton() != usun)
        return false;
    return notatkaUsun(plan, id);
}
