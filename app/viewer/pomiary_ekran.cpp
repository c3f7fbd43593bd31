/*
 * Runs measurements on the plan screen: owns the measurement bar and the meter, turns taps into
 * measurement points and keeps the bar's code and next number in step with the plan's code state.
 * The meter sits on an engine endpoint; the constructor gives it one from a messenger owned here
 * until `ustawKanaly` supplies another. A tap in measurement mode picks a position, snapped to the
 * lighting grid when shown, and proposes an entry from the code, number and meter reading. It
 * opens one dialog at a time, and on confirmation stores a note through the plan session and moves
 * the number on.
 */
#include "app/viewer/pomiary_ekran.h"

#include "app/diag/bezpiecznie.h"
#include "app/diag/dziennik.h"
#include "app/diag/komunikaty.h"
#include "app/measure/diagnostyka_miernika_dialog.h"
#include "app/measure/punkt_pomiaru_dialog.h"
#include "app/rooms/panel_pomieszczen_dialog.h"
#include "app/viewer/viewer_page_state.h"

#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

PomiaryEkranu::PomiaryEkranu(QWidget* ekran, ViewerPageState& stan, QObject* parent)
    : QObject(parent), ekran_(ekran), stan_(stan)
{
    pasek_ = new PasekPomiarow(ekran);
    connect(pasek_, &PasekPomiarow::przelaczPomiar, this, &PomiaryEkranu::przelaczPomiar);
    connect(pasek_, &PasekPomiarow::wybierzKod, this, [this] { pokazListeKodow(); });
    connect(pasek_, &PasekPomiarow::przelaczAPlus, this, [this] {
        aPlus_ = !aPlus_;
        odswiez();
    });
    connect(pasek_, &PasekPomiarow::diagnostyka, this, [this] {
        if (miernik_ && ekran_)
            pokazDiagnostykeMiernika(ekran_, *miernik_);
    });
    // The plan's code state arrives with the plan; notes edited elsewhere move the number on.
    connect(&stan_, &ViewerPageState::zmiana, this, &PomiaryEkranu::odswiez);

    // The grid layer gets data only while the grid preference is on; otherwise it gets nullptr.
    warstwa_.dane = [this](int strona) -> std::shared_ptr<const SiatkiStrony> {
        return siatkaPokazana() ? siatkiStrony(strona) : nullptr;
    };

    bezSilnika_ = std::make_unique<engine::BinaryMessenger>();
    ustawKanaly(engine::Endpoint(bezSilnika_.get(), engine::Side::App));
    // Closing the plan lets go of the meter before the last writes.
    stan_.odlaczMiernik = [this] {
        if (miernik_)
            miernik_->dispose();
    };
}

PomiaryEkranu::~PomiaryEkranu()
{
    stan_.odlaczMiernik = nullptr;
    if (miernik_)
        miernik_->dispose();
}

// The old meter is disconnected from this object and disposed before the new one takes the
// endpoint. The new one is connected before `nasluch` and `sprawdz`, so its changes reach
// `poZmianieMiernika`.
void PomiaryEkranu::ustawKanaly(engine::Endpoint aplikacja)
{
    if (miernik_) {
        miernik_->disconnect(this);
        miernik_->dispose();
        miernik_.reset();
    }
    bezpiecznie::zabezpiecz(QStringLiteral("pomiary/init-miernika"), [&] {
        miernik_ = std::make_unique<SonelMiernik>(aplikacja);
        connect(miernik_.get(), &SonelMiernik::zmieniono, this, &PomiaryEkranu::poZmianieMiernika);
        miernik_->nasluch();
        miernik_->sprawdz();
    });
    odswiez();
}

void PomiaryEkranu::komunikat(const QString& t)
{
    if (ekran_)
        ::komunikat(ekran_, t);
}

void PomiaryEkranu::przelacz(Przelaczenie p)
{
    // The screen's switch, when set, takes over entirely; otherwise the modes are switched in
    // place and this tool alone is told.
    if (przelaczTryb) {
        przelaczTryb(p);
        return;
    }
    ::przelacz(stan_.tryby, p);
    trybyZmienione(stan_.tryby);
}

bool PomiaryEkranu::zdarzenie(const ZdarzenieStrony& z)
{
    if (z.rodzaj != RodzajZdarzenia::Stukniecie)
        return false;
    const PunktPdf p{z.punkt.x(), z.punkt.y()};
    // In measurement mode every tap is consumed, even one that adds no point.
    if (stan_.tryby.trybPomiaru) {
        // Every tap is a measurement point; one off the pages is ignored.
        if (z.strona < 1 || !z.naStronie)
            return true;
        // The mouse's point pick (the middle button) places it exactly where it fell.
        if (z.przycisk == Qt::MiddleButton)
            punktPomiaru(z.strona, p);
        else
            punktPomiaruZSiatki(z.strona, p, z.uklad.skala);
        return true;
    }
    // Outside measurement mode, a left tap on a grid point is consumed with a hint; `false` leaves
    // out points already used.
    if (siatkaPokazana() && z.naStronie && z.strona >= 1 && z.przycisk == Qt::LeftButton
        && trafienieWSiatke(z.strona, p, z.uklad.skala, false)) {
        komunikat(QStringLiteral("Włącz pomiary (linijka), żeby wpisać odczyt w tym punkcie"));
        return true;
    }
    return false;
}

QVector<WarstwaNarzedzia> PomiaryEkranu::warstwy(int)
{
    if (!siatkaPokazana())
        return {};
    return {{MiejsceWarstwy::SiatkaSwiatla, &warstwa_}};
}

void PomiaryEkranu::skutek(Skutek s, const SkutkiPrzelaczenia&)
{
    // Another tool took over: the meter stops reading.
    if (s == Skutek::WylaczPomiar && miernik_)
        miernik_->stop();
}

void PomiaryEkranu::trybyZmienione(const TrybyWidoku&)
{
    odswiez();
}

// A meter that disconnects while measuring switches the mode off and stops reading.
void PomiaryEkranu::poZmianieMiernika()
{
    bezpiecznie::zabezpiecz(QStringLiteral("pomiary/lista-miernika"), [this] {
        if (stan_.tryby.trybPomiaru && miernik_ && !miernik_->podlaczony()) {
            przelacz(Przelaczenie::PomiarWylaczony);
            miernik_->stop();
        }
        odswiez();
    });
}

void PomiaryEkranu::przelaczPomiar()
{
    if (stan_.tryby.trybPomiaru) {
        przelacz(Przelaczenie::PomiarWylaczony);
        if (miernik_)
            miernik_->stop();
        return;
    }
    // With no code chosen yet, "ROZ" is chosen before the mode goes on, which also fills the
    // number field.
    if (kod_.isEmpty())
        wybierzInstalacje(QStringLiteral("ROZ"));
    przelacz(Przelaczenie::PomiarWlaczony);
    if (!miernik_)
        return;
    QPointer<PomiaryEkranu> self(this);
    // The result message appears only if this object still exists and the screen is still visible.
    miernik_->start([self](bool ok) {
        if (!self || !self->ekran_ || !self->ekran_->isVisible())
            return;
        self->komunikat(ok ? QStringLiteral("Dotknij planu w miejscu pomiaru")
                           : QStringLiteral("Miernik nie odpowiada — sprawdź kabel"));
    });
}

QMenu* PomiaryEkranu::pokazListeKodow()
{
    // The menu deletes itself when closed and opens just below the code button.
    auto* menu = new QMenu(pasek_);
    menu->setObjectName(QStringLiteral("listaKodow"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(96);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 36px; }"));
    for (const QString& t : typyInstalacji())
        menu->addAction(t, this, [this, t] { wybierzInstalacje(t); });
    QToolButton* b = pasek_->przyciskKodu();
    menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    return menu;
}

void PomiaryEkranu::wybierzInstalacje(const QString& kod)
{
    kod_ = kod;
    kodUstawiony_ = true;
    // The choice is recorded in the plan's code state and saved at once. A failed save is only
    // reported, and the choice stays in effect.
    if (OtwartyPlan* plan = stan_.plan()) {
        plan->kody.wybierz(kod);
        pasek_->poleNumeru()->setText(fmtKodNumer(plan->kody.nastepny(kod)));
        try {
            stan_.saveJson();
        } catch (const std::exception& e) {
            komunikat(QStringLiteral("Nie udało się zapisać planu: ") + QString::fromUtf8(e.what()));
        }
    }
    odswiez();
}

void PomiaryEkranu::odswiezPasek()
{
    OtwartyPlan* plan = stan_.plan();
    // Nothing is updated without a plan and a code, or while the screen is hidden.
    if (!plan || kod_.isEmpty() || !ekran_ || !ekran_->isVisible())
        return;
    const QString t = fmtKodNumer(plan->kody.nastepny(kod_));
    if (pasek_->poleNumeru()->text() != t)
        pasek_->poleNumeru()->setText(t);
}

int PomiaryEkranu::pomiarNumerTeraz() const
{
    const OtwartyPlan* plan = stan_.plan();
    // With no plan, an empty `KodStan` stands for the plan's codes.
    return ::pomiarNumerTeraz(pasek_->poleNumeru()->text(), kod_, plan ? plan->kody : KodStan{});
}

bool PomiaryEkranu::siatkaPokazana() const
{
    return stan_.preferencje().siatkaSwiatlaPokaz;
}

bool PomiaryEkranu::siatkaPrzelacz(bool wlacz)
{
    OtwartyPlan* plan = stan_.plan();
    if (wlacz) {
        const auto s = plan ? plan->dane.skalaPtNaMetr : std::nullopt;
        // Turning on needs a positive scale, and `!(*s > 0)` also rejects NaN. It also needs at
        // least one room. Turning off is always allowed.
        if (!s || !(*s > 0)) {
            komunikat(QStringLiteral("Siatka wymaga skali planu — wyznacz ją w trybie obrysów"));
            return false;
        }
        if (plan->dane.pomieszczenia.isEmpty()) {
            komunikat(QStringLiteral("Brak pomieszczeń — najpierw zaimportuj albo narysuj obrysy"));
            return false;
        }
    }
    stan_.ustawSiatkeSwiatla(wlacz);
    komunikat(wlacz ? QStringLiteral("Siatka oświetlenia: ") + siatkaPodsumowanie()
                    : QStringLiteral("Siatka oświetlenia ukryta"));
    odswiez();
    return true;
}

QString PomiaryEkranu::siatkaPodsumowanie()
{
    OtwartyPlan* plan = stan_.plan();
    if (!plan)
        return ::siatkaPodsumowanie({});
    return ::siatkaPodsumowanie(siatki_.wszystkie(plan->dane.pomieszczenia, plan->dane.skalaPtNaMetr));
}

void PomiaryEkranu::dolaczDoPanelu(ZrodloPanelu& z)
{
    // The `QPointer` lets the panel outlive this object: afterwards the grid reads as off,
    // toggling does nothing and the summary is empty.
    QPointer<PomiaryEkranu> ja(this);
    z.siatka = [ja] { return ja && ja->siatkaPokazana(); };
    z.siatkaPrzelacz = [ja](bool w) {
        if (ja)
            ja->siatkaPrzelacz(w);
    };
    z.podsumowanieSiatki = [ja] { return ja ? ja->siatkaPodsumowanie() : QString(); };
}

void PomiaryEkranu::odswiez()
{
    const OtwartyPlan* plan = stan_.plan();
    // This runs once per screen, on the first refresh with a plan. `wybierzInstalacje` sets the
    // same flag, so an explicit choice is never overridden.
    if (plan && !kodUstawiony_) {
        // The bar starts on the plan's last code and its next free number.
        kodUstawiony_ = true;
        kod_ = kodPaskaNaStart(plan->kody);
        pasek_->poleNumeru()->setText(fmtKodNumer(plan->kody.nastepny(kod_)));
    }
    pasek_->odswiez(stan_.tryby.trybPomiaru, kod_, aPlus_, miernik_.get());
    NarzedziePlanu::odswiez();
    emit zmieniono();
}

std::shared_ptr<const SiatkiStrony> PomiaryEkranu::siatkiStrony(int strona)
{
    OtwartyPlan* plan = stan_.plan();
    if (!plan)
        return nullptr;
    return siatki_.strona(strona, plan->dane.pomieszczenia, plan->dane.notes, plan->dane.skalaPtNaMetr);
}

std::optional<TrafienieSiatki> PomiaryEkranu::trafienieWSiatke(int strona, PunktPdf pozycja, double zoom,
                                                             bool takzeUzyte)
{
    if (!siatkaPokazana())
        return std::nullopt;
    const auto s = siatkiStrony(strona);
    return s ? s->trafienie(pozycja, zoom, takzeUzyte) : std::nullopt;
}

void PomiaryEkranu::punktPomiaruZSiatki(int strona, PunktPdf pozycja, double zoom)
{
    if (siatkaPokazana()) {
        // The nearest free point, else a used one.
        if (const auto s = siatkiStrony(strona)) {
            if (const auto t = s->punktStukniecia(pozycja, zoom)) {
                punktPomiaru(strona, t->punkt);
                return;
            }
        }
    }
    // Without a grid, or with no grid point near the tap, the point goes where the tap fell.
    punktPomiaru(strona, pozycja);
}

void PomiaryEkranu::punktPomiaru(int strona, PunktPdf pozycja)
{
    QString powod;
    // The number is read from the bar's field now; the proposal may refuse it with a reason.
    const int n = pomiarNumerTeraz();
    const auto proponowany = proponowanyWpis(kod_, n, miernik_ ? miernik_->odczyt() : std::nullopt, &powod);
    if (!proponowany) {
        komunikat(powod);
        return;
    }
    // Only one point dialog at a time: a tap while `dialog_` is set proposes an entry but opens
    // nothing.
    if (!ekran_ || dialog_)
        return;
    QPointer<PomiaryEkranu> self(this);
    // The code and number are captured now, so a later change on the bar does not alter the point
    // being confirmed.
    const QString kod = kod_;
    dialog_ = pytajOPunktPomiaru(ekran_, aPlus_, kod, n, *proponowany, [self, kod, n, strona, pozycja](const QString& t) {
        if (!self || !self->ekran_ || !self->ekran_->isVisible())
            return;
        self->dodajPunkt(t, kod, n, strona, pozycja);
    });
}

void PomiaryEkranu::dodajPunkt(const QString& tekst, const QString& kod, int n, int strona, PunktPdf pozycja)
{
    OtwartyPlan* plan = stan_.plan();
    if (!plan)
        return;
    // The numbers are taken at once and never handed out again, also when the point is undone.
    Note nowa = notatkaPomiaru(tekst, kod, n, strona, pozycja, QDateTime::currentMSecsSinceEpoch(),
                               plan->dane.licznikNotatek + 1, plan->kody);
    try {
        // One undoable edit; notes commit at once, so the workbook follows.
        stan_.sesja().wykonaj(dodajNotatke(nowa));
    } catch (const std::exception& e) {
        Dziennik::blad(QStringLiteral("Punkt pomiaru"), QString::fromUtf8(e.what()));
        komunikat(QStringLiteral("Nie udało się zapisać punktu: ") + QString::fromUtf8(e.what()));
        return;
    }
    // The field moves on to the next free number of the code the note was stored under.
    pasek_->poleNumeru()->setText(fmtKodNumer(plan->kody.nastepny(kod)));
    const bool schowana = !notatkaWidoczna(nowa, stan_.preferencje().typyOff);
    komunikat(QStringLiteral("Dodano ") + nowa.text
              + (schowana ? QStringLiteral(" — typ odznaczony w filtrze, notatka jest schowana") : QString()));
    odswiez();
}
