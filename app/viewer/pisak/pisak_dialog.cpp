/*
 * Builds the pen's modal Qt dialogs and the list of strokes. Each free function creates a
 * `QDialog` on the stack, runs `exec()`, and returns an optional. Button lambdas fill that
 * optional by reference before accepting, so cancelling or closing the window leaves it empty. The
 * lambdas can capture locals by reference because `exec()` blocks until the dialog closes inside
 * the same function. `KreskiDialog` reads strokes, scale and highlight through its `ZrodloKresek`
 * callbacks. It rebuilds every row in `odswiez` each time the search text changes or an action
 * needs a fresh view.
 */
#include "app/viewer/pisak/pisak_dialog.h"

#include "app/viewer/pisak/kreska_pomiar.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Draws a 52 px colour disk. The current colour gets a 3 px accent ring and a white check mark,
// and the others get a thin grey outline.
QPixmap krazek(QColor kolor, bool biezacy, QColor akcent)
{
    const int r = 52;
    QPixmap pm(r, r);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kolor);
    if (biezacy)
        p.setPen(QPen(akcent, 3));
    else
        p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
    // The 2 px inset keeps the 3 px ring inside the pixmap's edges.
    p.drawEllipse(QRectF(2, 2, r - 4, r - 4));
    if (biezacy) {
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(16, 27), QPointF(23, 34), QPointF(37, 19)}));
    }
    return pm;
}

QPixmap probkaGrubosci(double w, quint32 kolor)
{
    QPixmap pm(40, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The bar height is the width clamped to 1 to 6 and multiplied by 1.4. For example, 0.7 gives
    // 1.4 px and 10 gives 8.4 px. The bar is centred in the 12 px tall pixmap.
    const double h = std::clamp(w, 1.0, 6.0) * 1.4;
    p.fillRect(QRectF(0, (12 - h) / 2, 40, h), QColor::fromRgba(kolor));
    return pm;
}
} // namespace

std::optional<quint32> pickInkColorDialog(QWidget* rodzic, quint32 biezacy, QColor akcent)
{
    QDialog d(rodzic);
    d.setObjectName(QStringLiteral("kolorPisaka"));
    d.setWindowTitle(QStringLiteral("Kolor pisaka"));
    auto* v = new QVBoxLayout(&d);
    auto* siatka = new QGridLayout;
    std::optional<quint32> wynik;
    int i = 0;
    for (const KolorPisaka& k : koloryPisaka()) {
        auto* b = new QToolButton(&d);
        const QString nazwa = QString::fromUtf8(k.nazwa);
        b->setObjectName(QStringLiteral("kolor_") + nazwa);
        b->setToolTip(QStringLiteral("kolor ") + nazwa);
        // The current colour is marked only on an exact ARGB match with `biezacy`.
        b->setIcon(krazek(QColor::fromRgba(k.argb), k.argb == biezacy, akcent));
        b->setIconSize(QSize(52, 52));
        b->setAutoRaise(true);
        QObject::connect(b, &QToolButton::clicked, &d, [&d, &wynik, a = k.argb] {
            wynik = a;
            d.accept();
        });
        // Three buttons per row: index i goes to row i/3 and column i%3. For example, the seventh
        // colour (i = 6) lands at row 2, column 0.
        siatka->addWidget(b, i / 3, i % 3);
        ++i;
    }
    v->addLayout(siatka);
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), &d);
    QObject::connect(anuluj, &QPushButton::clicked, &d, &QDialog::reject);
    v->addWidget(anuluj, 0, Qt::AlignRight);
    d.exec();
    return wynik;
}

std::optional<double> pickInkWidthDialog(QWidget* rodzic, double biezaca, quint32 kolor)
{
    QDialog d(rodzic);
    d.setObjectName(QStringLiteral("gruboscPisaka"));
    d.setWindowTitle(QStringLiteral("Grubość pisaka"));
    auto* v = new QVBoxLayout(&d);
    std::optional<double> wynik;
    for (double w : gruboscPisaka()) {
        auto* b = new QPushButton(&d);
        b->setObjectName(QStringLiteral("grubosc_") + QString::number(w));
        b->setFlat(true);
        b->setIcon(probkaGrubosci(w, kolor));
        b->setIconSize(QSize(40, 12));
        // The check mark needs an exact floating-point match of `w` and `biezaca`.
        b->setText(gruboscEtykieta(w) + (w == biezaca ? QStringLiteral("  ✓") : QString()));
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        QObject::connect(b, &QPushButton::clicked, &d, [&d, &wynik, w] {
            wynik = w;
            d.accept();
        });
        v->addWidget(b);
    }
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), &d);
    QObject::connect(anuluj, &QPushButton::clicked, &d, &QDialog::reject);
    v->addWidget(anuluj, 0, Qt::AlignRight);
    d.exec();
    return wynik;
}

// A nested optional: an empty outer value means cancelled, an empty inner value means all pages,
// and an inner number is the page to clear.
std::optional<std::optional<int>> clearStrokesDialog(QWidget* rodzic, std::optional<int> strona, int naStronie, int wszystkich)
{
    QDialog d(rodzic);
    d.setObjectName(QStringLiteral("usunRysunki"));
    d.setWindowTitle(QStringLiteral("Usuń wszystkie rysunki"));
    auto* v = new QVBoxLayout(&d);
    std::optional<std::optional<int>> wynik;
    auto* biezaca = new QPushButton(
        strona ? QStringLiteral("Bieżąca strona ") + QString::number(*strona) + QStringLiteral(" - rysunków: ") + QString::number(naStronie)
               : QStringLiteral("Bieżąca strona (brak widocznej strony)"),
        &d);
    biezaca->setObjectName(QStringLiteral("usunStrone"));
    // With no visible page, only the all-pages button can be used.
    biezaca->setEnabled(strona.has_value());
    QObject::connect(biezaca, &QPushButton::clicked, &d, [&] {
        // `strona` is captured by reference, and it stays valid because `exec()` returns before
        // this function does.
        wynik = std::optional<int>(strona);
        d.accept();
    });
    v->addWidget(biezaca);
    auto* wszystkie = new QPushButton(QStringLiteral("Wszystkie strony - rysunków: ") + QString::number(wszystkich), &d);
    wszystkie->setObjectName(QStringLiteral("usunWszystkie"));
    QObject::connect(wszystkie, &QPushButton::clicked, &d, [&] {
        wynik = std::optional<int>();
        d.accept();
    });
    v->addWidget(wszystkie);
    auto* uwaga = new QLabel(QStringLiteral("Notatki i zdjęcia pozostaną. Tej operacji nie można cofnąć."), &d);
    uwaga->setWordWrap(true);
    v->addWidget(uwaga);
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), &d);
    QObject::connect(anuluj, &QPushButton::clicked, &d, &QDialog::reject);
    v->addWidget(anuluj, 0, Qt::AlignRight);
    d.exec();
    return wynik;
}

std::optional<QString> kreskaNazwijDialog(QWidget* rodzic, const QString& obecna, int strona, const QString& dlugosc)
{
    QDialog d(rodzic);
    d.setObjectName(QStringLiteral("nazwaLinii"));
    d.setWindowTitle(QStringLiteral("Nazwa linii"));
    auto* v = new QVBoxLayout(&d);
    v->addWidget(new QLabel(QStringLiteral("Nazwa"), &d));
    auto* pole = new QLineEdit(obecna, &d);
    pole->setObjectName(QStringLiteral("nazwa"));
    pole->setPlaceholderText(QStringLiteral("np. WL-1 — zasilanie rozdzielni"));
    pole->setInputMethodHints(Qt::ImhNoPredictiveText);
    v->addWidget(pole);
    v->addWidget(new QLabel(QStringLiteral("Strona ") + QString::number(strona) + QStringLiteral(" · długość ") + dlugosc, &d));
    std::optional<QString> wynik;
    auto* h = new QHBoxLayout;
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), &d);
    // Only "Zapisz" is the default button, so Enter confirms the text and does not trigger Anuluj
    // or Bez nazwy.
    anuluj->setAutoDefault(false);
    auto* bez = new QPushButton(QStringLiteral("Bez nazwy"), &d);
    bez->setObjectName(QStringLiteral("bezNazwy"));
    bez->setAutoDefault(false);
    auto* zapisz = new QPushButton(QStringLiteral("Zapisz"), &d);
    zapisz->setObjectName(QStringLiteral("zapisz"));
    zapisz->setDefault(true);
    h->addStretch();
    h->addWidget(anuluj);
    h->addWidget(bez);
    h->addWidget(zapisz);
    v->addLayout(h);
    QObject::connect(anuluj, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(bez, &QPushButton::clicked, &d, [&] {
        // "Bez nazwy" returns an empty string, not nothing, so the caller clears the name instead
        // of treating it as a cancel.
        wynik = QString();
        d.accept();
    });
    auto zapiszTekst = [&] {
        wynik = pole->text();
        d.accept();
    };
    QObject::connect(zapisz, &QPushButton::clicked, &d, zapiszTekst);
    QObject::connect(pole, &QLineEdit::returnPressed, &d, zapiszTekst);
    pole->setFocus();
    d.exec();
    // The typed name is trimmed. Both an empty string and a string of only spaces come back empty.
    if (wynik)
        return wynik->trimmed();
    return std::nullopt;
}

std::optional<double> skalaDialog(QWidget* rodzic, double odcinekPt)
{
    QDialog d(rodzic);
    d.setObjectName(QStringLiteral("dlugoscOdcinka"));
    d.setWindowTitle(QStringLiteral("Długość odcinka"));
    auto* v = new QVBoxLayout(&d);
    auto* opis = new QLabel(QStringLiteral("Odcinek na planie ma ") + QString::number(odcinekPt, 'f', 1) +
                                QStringLiteral(" pt. Podaj jego rzeczywistą długość — z tego policzę skalę."),
                            &d);
    opis->setWordWrap(true);
    v->addWidget(opis);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("długość"), &d));
    auto* pole = new QLineEdit(&d);
    pole->setObjectName(QStringLiteral("dlugosc"));
    pole->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    h->addWidget(pole, 1);
    h->addWidget(new QLabel(QStringLiteral("m"), &d));
    v->addLayout(h);
    auto* blad = new QLabel(&d);
    blad->setObjectName(QStringLiteral("blad"));
    blad->setStyleSheet(QStringLiteral("color: #C62828;"));
    blad->hide();
    v->addWidget(blad);
    auto* podpowiedz = new QLabel(QStringLiteral("Np. 3,42 dla ściany 342 cm. Skala zapisze się w JSON planu."), &d);
    podpowiedz->setWordWrap(true);
    v->addWidget(podpowiedz);
    auto* przyciski = new QHBoxLayout;
    auto* anuluj = new QPushButton(QStringLiteral("Anuluj"), &d);
    anuluj->setAutoDefault(false);
    auto* ustaw = new QPushButton(QStringLiteral("Ustaw skalę"), &d);
    ustaw->setObjectName(QStringLiteral("ustawSkale"));
    ustaw->setDefault(true);
    przyciski->addStretch();
    przyciski->addWidget(anuluj);
    przyciski->addWidget(ustaw);
    v->addLayout(przyciski);
    std::optional<double> wynik;
    QObject::connect(anuluj, &QPushButton::clicked, &d, &QDialog::reject);
    auto sprobuj = [&] {
        const auto m = metry(pole->text());
        // Only a positive number parsed by `metry` closes the dialog. Otherwise an error is shown
        // and the dialog stays open for another try.
        if (m && *m > 0) {
            wynik = *m;
            d.accept();
            return;
        }
        blad->setText(QStringLiteral("Podaj liczbę większą od zera"));
        blad->show();
    };
    QObject::connect(ustaw, &QPushButton::clicked, &d, sprobuj);
    QObject::connect(pole, &QLineEdit::returnPressed, &d, sprobuj);
    pole->setFocus();
    d.exec();
    return wynik;
}

// ---- the lines list ----

#include <QListWidget>

KreskiDialog::KreskiDialog(QWidget* rodzic, ZrodloKresek zrodlo) : QDialog(rodzic), z_(std::move(zrodlo))
{
    setObjectName(QStringLiteral("kreskiLista"));
    resize(620, 520);
    auto* v = new QVBoxLayout(this);
    szukaj_ = new QLineEdit(this);
    szukaj_->setObjectName(QStringLiteral("szukajKresek"));
    szukaj_->setPlaceholderText(QStringLiteral("szukaj po nazwie lub numerze strony"));
    szukaj_->setClearButtonEnabled(true);
    v->addWidget(szukaj_);
    auto* info = new QLabel(
        QStringLiteral("Klik zaznacza linię na planie · dwuklik zmienia nazwę · prawy przycisk (lub przytrzymanie) daje menu z usuwaniem"), this);
    info->setWordWrap(true);
    v->addWidget(info);
    lista_ = new QListWidget(this);
    // The context menu is requested as a signal, so `z_.menu` can offer delete for the item under
    // the pointer.
    lista_->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(lista_, 1);
    pusto_ = new QLabel(this);
    pusto_->setAlignment(Qt::AlignCenter);
    pusto_->setWordWrap(true);
    // The list and the empty-state label are both added with stretch 1. `odswiez` shows exactly
    // one of them.
    v->addWidget(pusto_, 1);
    auto* zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    zamknij->setAutoDefault(false);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(zamknij, 0, Qt::AlignRight);

    connect(szukaj_, &QLineEdit::textChanged, this, &KreskiDialog::odswiez);
    // Each row keeps its stroke id in `Qt::UserRole`. A click outside any item gives nullptr and
    // yields no id.
    auto idWiersza = [this](QListWidgetItem* it) -> std::optional<int64_t> {
        if (!it)
            return std::nullopt;
        return it->data(Qt::UserRole).toLongLong();
    };
    connect(lista_, &QListWidget::itemClicked, this, [this, idWiersza](QListWidgetItem* it) {
        if (const auto id = idWiersza(it)) {
            z_.podswietl(*id);
            // The refresh is deferred with a zero-delay timer, because `odswiez` clears the list,
            // which would delete the clicked item during its own signal.
            QTimer::singleShot(0, this, &KreskiDialog::odswiez);
        }
    });
    connect(lista_, &QListWidget::itemDoubleClicked, this, [this, idWiersza](QListWidgetItem* it) {
        if (const auto id = idWiersza(it)) {
            z_.podswietl(*id);
            // Renaming runs after the double-click signal has returned, and the list is then
            // rebuilt to show the new name.
            QTimer::singleShot(0, this, [this, i = *id] {
                z_.nazwij(i);
                odswiez();
            });
        }
    });
    connect(lista_, &QListWidget::customContextMenuRequested, this, [this, idWiersza](QPoint p) {
        // A right click on empty space opens no menu.
        if (const auto id = idWiersza(lista_->itemAt(p)))
            z_.menu(*id, lista_->viewport()->mapToGlobal(p));
    });
    odswiez();
}

void KreskiDialog::odswiez()
{
    // A copy of the strokes is taken, so the rows built below do not depend on the source changing
    // while the list is built.
    const QList<Stroke> kreski = z_.kreski();
    const std::optional<double> skala = z_.skala();
    const std::optional<int64_t> podsw = z_.podswietlona();
    setWindowTitle(QStringLiteral("✎ Rysunki pisakiem") +
                   (kreski.isEmpty() ? QString() : QStringLiteral(" (") + QString::number(kreski.size()) + QStringLiteral(")")));
    // The search text is trimmed and lowercased before filtering. `kreskiListy` returns indices
    // into `kreski` for the rows to show.
    const QString q = szukaj_->text().trimmed().toLower();
    const QVector<int> wiersze = kreskiListy(kreski, q);
    lista_->clear();
    // `ids_` is refilled in the same order as the rows, one id per row.
    ids_.clear();
    for (int i : wiersze) {
        const Stroke& s = kreski[i];
        ids_.append(s.id);
        auto* it = new QListWidgetItem(lista_);
        it->setData(Qt::UserRole, static_cast<qlonglong>(s.id));
        auto* w = new QWidget;
        // The highlighted stroke's row gets a blue background at 12% opacity.
        if (podsw == s.id) {
            w->setAutoFillBackground(true);
            QPalette pal = w->palette();
            QColor t(0x15, 0x65, 0xC0);
            t.setAlphaF(0.12f);
            pal.setColor(QPalette::Window, t);
            w->setPalette(pal);
        }
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(8, 4, 8, 4);
        auto* probka = new QLabel(w);
        QPixmap pm(18, 18);
        pm.fill(QColor::fromRgba(static_cast<QRgb>(static_cast<quint32>(s.color))));
        probka->setPixmap(pm);
        h->addWidget(probka);
        auto* teksty = new QVBoxLayout;
        auto* opis = new QLabel(kreskaOpis(s), w);
        // Plain text keeps a stroke name that contains markup from being rendered as rich text.
        opis->setTextFormat(Qt::PlainText);
        QFont f = opis->font();
        f.setBold(true);
        opis->setFont(f);
        teksty->addWidget(opis);
        teksty->addWidget(new QLabel(QStringLiteral("strona ") + QString::number(s.page) + QStringLiteral(" · ") +
                                         QString::number(liczbaPunktow(s.pts)) + QStringLiteral(" pkt · ") +
                                         kreskaDlugoscTekst(s, skala),
                                     w));
        h->addLayout(teksty, 1);
        auto* nazwij = new QPushButton(QStringLiteral("Nazwij"), w);
        nazwij->setAutoDefault(false);
        // Renaming is deferred so that the row holding this button can be deleted by the refresh
        // that follows.
        connect(nazwij, &QPushButton::clicked, this, [this, id = s.id] {
            QTimer::singleShot(0, this, [this, id] {
                z_.nazwij(id);
                odswiez();
            });
        });
        h->addWidget(nazwij);
        auto* pokaz = new QPushButton(QStringLiteral("Pokaż na planie"), w);
        pokaz->setAutoDefault(false);
        connect(pokaz, &QPushButton::clicked, this, [this, id = s.id] {
            // The list closes before the stroke is shown on the plan.
            accept();
            z_.pokaz(id);
        });
        h->addWidget(pokaz);
        it->setSizeHint(w->sizeHint());
        lista_->setItemWidget(it, w);
    }
    const bool pusta = wiersze.isEmpty();
    lista_->setVisible(!pusta);
    pusto_->setVisible(pusta);
    // An empty plan prompts the user to draw. An empty filter result repeats the search text that
    // matched nothing.
    if (pusta)
        pusto_->setText(kreski.isEmpty() ? QStringLiteral("Brak rysunków.\nWłącz pisak (ikona ołówka) i rysuj po planie.")
                                         : QStringLiteral("Nic nie pasuje do „") + q + QStringLiteral("”"));
}
