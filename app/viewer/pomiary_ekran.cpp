#include "app/viewer/pomiary_ekran.h"

#include "app/diag/bezpiecznie.h"
#include "app/diag/komunikaty.h"
#include "app/measure/diagnostyka_miernika_dialog.h"
#include "app/measure/punkt_pomiaru_dialog.h"
#include "app/viewer/notatki/plan_notatek.h"
#include "app/viewer/viewer_page_state.h"
#include "app/viewer/widok_stron_ekran.h"

#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

PomiaryEkranu::PomiaryEkranu(QWidget* ekran, ViewerPageState& stan, WidokStron& widok, QObject* parent)
    : QObject(parent), ekran_(ekran), stan_(stan), widok_(widok)
{
    siatka_ = QSettings().value(QString::fromLatin1(kKluczSiatki), false).toBool();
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
    connect(&stan_, &ViewerPageState::zmiana, this, &PomiaryEkranu::odswiez);

    warstwa_.dane = [this](int strona) {
        SiatkaSwiatlaPainter::Dane d;
        OtwartyPlan* plan = stan_.plan();
        if (!siatka_ || !plan)
            return d;
        d.siatki = siatki_.siatkiStrony(strona, plan->dane.pomieszczenia, plan->dane.skalaPtNaMetr);
        d.uzyte = siatki_.uzyteMapa(d.siatki, strona, plan->dane.notes, plan->dane.skalaPtNaMetr);
        return d;
    };

    bezSilnika_ = std::make_unique<engine::BinaryMessenger>();
    ustawKanaly(engine::Endpoint(bezSilnika_.get(), engine::Side::App));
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

void PomiaryEkranu::ustawKanaly(engine::Endpoint aplikacja)
{
    if (miernik_)
        miernik_->dispose();
    bezpiecznie::zabezpiecz(QStringLiteral("pomiary/init-miernika"), [&] {
        miernik_ = std::make_unique<SonelMiernik>(aplikacja);
        connect(miernik_.get(), &SonelMiernik::zmieniono, this, &PomiaryEkranu::poZmianieMiernika);
        miernik_->nasluch();
        miernik_->sprawdz();
    });
    odswiez();
}

void PomiaryEkranu::poZmianieMiernika()
{
    bezpiecznie::zabezpiecz(QStringLiteral("pomiary/lista-miernika"), [this] {
        if (stan_.tryby.trybPomiaru && miernik_ && !miernik_->podlaczony())
            wylaczPomiar();
        odswiez();
    });
}

void PomiaryEkranu::komunikat(const QString& t)
{
    if (ekran_)
        ::komunikat(ekran_, t);
}

void PomiaryEkranu::przelaczPomiar()
{
    if (stan_.tryby.trybPomiaru) {
        przelacz(stan_.tryby, Przelaczenie::PomiarWylaczony);
        if (miernik_)
            miernik_->stop();
        odswiez();
        return;
    }
    if (kod_.isEmpty())
        wybierzInstalacje(QStringLiteral("ROZ"));
    const SkutkiPrzelaczenia s = przelacz(stan_.tryby, Przelaczenie::PomiarWlaczony);
    if (!s.komunikat.isEmpty())
        komunikat(s.komunikat);
    odswiez();
    if (!miernik_)
        return;
    QPointer<PomiaryEkranu> self(this);
    miernik_->start([self](bool ok) {
        if (!self || !self->ekran_ || !self->ekran_->isVisible())
            return;
        self->komunikat(ok ? QStringLiteral("Dotknij planu w miejscu pomiaru")
                           : QStringLiteral("Miernik nie odpowiada — sprawdź kabel"));
    });
}

void PomiaryEkranu::wylaczPomiar()
{
    if (!stan_.tryby.trybPomiaru)
        return;
    stan_.tryby.trybPomiaru = false;
    if (miernik_)
        miernik_->stop();
    odswiez();
}

QMenu* PomiaryEkranu::pokazListeKodow()
{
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
    if (OtwartyPlan* plan = stan_.plan()) {
        plan->kody.wybierz(kod);
        pasek_->poleNumeru()->setText(fmtKodNumer(plan->kody.nastepny(kod)));
        stan_.saveJson();
    }
    odswiez();
}

void PomiaryEkranu::odswiezPasek()
{
    OtwartyPlan* plan = stan_.plan();
    if (!plan || kod_.isEmpty() || !ekran_ || !ekran_->isVisible())
        return;
    const QString t = fmtKodNumer(plan->kody.nastepny(kod_));
    if (pasek_->poleNumeru()->text() != t)
        pasek_->poleNumeru()->setText(t);
}

int PomiaryEkranu::pomiarNumerTeraz() const
{
    OtwartyPlan* plan = stan_.plan();
    return ::pomiarNumerTeraz(pasek_->poleNumeru()->text(), kod_, plan ? plan->kody : KodStan{});
}

bool PomiaryEkranu::siatkaPrzelacz(bool wlacz)
{
    OtwartyPlan* plan = stan_.plan();
    if (wlacz) {
        const auto s = plan ? plan->dane.skalaPtNaMetr : std::nullopt;
        if (!s || !(*s > 0)) {
            komunikat(QStringLiteral("Siatka wymaga skali planu — wyznacz ją w trybie obrysów"));
            return false;
        }
        if (plan->dane.pomieszczenia.isEmpty()) {
            komunikat(QStringLiteral("Brak pomieszczeń — najpierw zaimportuj albo narysuj obrysy"));
            return false;
        }
    }
    siatka_ = wlacz;
    QSettings().setValue(QString::fromLatin1(kKluczSiatki), wlacz);
    komunikat(wlacz ? QStringLiteral("Siatka oświetlenia: ") + siatkaPodsumowanie()
                    : QStringLiteral("Siatka oświetlenia ukryta"));
    widok_.viewport()->update();
    emit zmieniono();
    return true;
}

QString PomiaryEkranu::siatkaPodsumowanie()
{
    OtwartyPlan* plan = stan_.plan();
    if (!plan)
        return ::siatkaPodsumowanie({});
    return ::siatkaPodsumowanie(siatki_.wszystkie(plan->dane.pomieszczenia, plan->dane.skalaPtNaMetr));
}

void PomiaryEkranu::odswiez()
{
    OtwartyPlan* plan = stan_.plan();
    if (plan && !kodUstawiony_) {
        // The bar starts on the plan's last code and its next free number.
        kodUstawiony_ = true;
        kod_ = kodPaskaNaStart(plan->kody);
        pasek_->poleNumeru()->setText(fmtKodNumer(plan->kody.nastepny(kod_)));
    }
    pasek_->odswiez(stan_.tryby.trybPomiaru, kod_, aPlus_, miernik_.get());
    emit zmieniono();
}

std::optional<std::pair<int, PunktPdf>> PomiaryEkranu::naStronie(QPointF l) const
{
    if (!widok_.gotowy())
        return std::nullopt;
    const QVector<QRectF> strony = widok_.prostokatyStron();
    for (int i = 0; i < strony.size(); ++i) {
        if (strony[i].contains(l)) {
            const QPointF pdf = widok_.ukladStrony(i + 1).doPdf(l - strony[i].topLeft());
            return std::make_pair(i + 1, PunktPdf{pdf.x(), pdf.y()});
        }
    }
    return std::nullopt;
}

bool PomiaryEkranu::stuknieto(QPointF punktUkladu, bool mysz)
{
    const auto s = naStronie(punktUkladu);
    if (stan_.tryby.trybPomiaru) {
        if (s) {
            if (mysz)
                punktPomiaru(s->first, s->second);
            else
                punktPomiaruZSiatki(s->first, s->second);
        }
        return true;
    }
    if (siatka_ && s && !mysz && trafienieWSiatke(s->first, s->second, false)) {
        komunikat(QStringLiteral("Włącz pomiary (linijka), żeby wpisać odczyt w tym punkcie"));
        return true;
    }
    return false;
}

std::optional<TrafienieSiatki> PomiaryEkranu::trafienieWSiatke(int strona, PunktPdf pozycja, bool takzeUzyte)
{
    OtwartyPlan* plan = stan_.plan();
    if (!plan || !siatka_)
        return std::nullopt;
    const auto siatki = siatki_.siatkiStrony(strona, plan->dane.pomieszczenia, plan->dane.skalaPtNaMetr);
    const auto uzyte = siatki_.uzyteMapa(siatki, strona, plan->dane.notes, plan->dane.skalaPtNaMetr);
    return siatki_.trafienie(siatki, uzyte, pozycja, widok_.zoom(), takzeUzyte);
}

void PomiaryEkranu::punktPomiaruZSiatki(int strona, PunktPdf pozycja)
{
    if (siatka_) {
        auto t = trafienieWSiatke(strona, pozycja, false);
        if (!t)
            t = trafienieWSiatke(strona, pozycja, true);
        if (t) {
            punktPomiaru(strona, t->punkt);
            return;
        }
    }
    punktPomiaru(strona, pozycja);
}

void PomiaryEkranu::punktPomiaru(int strona, PunktPdf pozycja)
{
    QString powod;
    const int n = pomiarNumerTeraz();
    const auto proponowany = proponowanyWpis(kod_, n, miernik_ ? miernik_->odczyt() : std::nullopt, &powod);
    if (!proponowany) {
        komunikat(powod);
        return;
    }
    if (!ekran_ || dialog_)
        return;
    QPointer<PomiaryEkranu> self(this);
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
    if (!plan || !notatki_)
        return;
    const int64_t nr = notatki_->licznikNotatek() + 1;
    Note nowa = notatkaPomiaru(tekst, kod, n, strona, pozycja, QDateTime::currentMSecsSinceEpoch(), nr, plan->kody);
    notatki_->ustawLicznikNotatek(nr);
    notatki_->notatki().append(nowa);
    pasek_->poleNumeru()->setText(fmtKodNumer(plan->kody.nastepny(kod)));
    notatki_->zatwierdz();
    const bool schowana = !notatkaWidoczna(nowa, notatki_->ukryteTypy());
    komunikat(QStringLiteral("Dodano ") + nowa.text
              + (schowana ? QStringLiteral(" — typ odznaczony w filtrze, notatka jest schowana") : QString()));
    widok_.viewport()->update();
    emit zmieniono();
}
