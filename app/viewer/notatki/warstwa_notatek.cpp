#include "app/viewer/notatki/warstwa_notatek.h"

#include "app/viewer/obrazy_stron.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

StronaNotatek stronaNotatek(int strona, const UkladStrony& uklad)
{
    StronaNotatek s;
    s.page = strona;
    s.cwierciObrotu = uklad.cwierc;
    s.szerPdf = uklad.szerPdf();
    s.wysPdf = uklad.wysPdf();
    s.skala = uklad.skala;
    s.x0 = uklad.x0;
    s.y0 = uklad.y0;
    s.naEkran = [uklad](double x, double y) { return uklad.naEkran(QPointF(x, y)); };
    s.prostokatNaEkran = [uklad](const QRectF& r) { return uklad.prostokatNaEkran(r); };
    return s;
}

WarstwaNotatek::WarstwaNotatek()
{
    pula_.setMaxThreadCount(1);
}

WarstwaNotatek::~WarstwaNotatek()
{
    // The worker paints with fonts of the application; it must finish before that goes away.
    if (zadanie_) {
        zadanie_->obserwator->waitForFinished();
        delete zadanie_->obserwator;
    }
}

void WarstwaNotatek::rysuj(QPainter& p, int strona, const UkladStrony& uklad)
{
    const QList<Note>* lista = notatki ? notatki() : nullptr;
    if (lista && !lista->isEmpty()) {
        const WidokNotatek w = widok ? widok() : WidokNotatek{};
        const StronaNotatek s = stronaNotatek(strona, uklad);
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const std::optional<QSize> doObrazu = pikseleObrazuStrony(p, uklad, kMaksPikseliObrazu);
        if (!doObrazu) {
            rysujNotatkiStrony(p, *lista, s, w);
        } else {
            const QSize piksele = *doObrazu;
            ++klatka_;
            chcianaSkala_.insert(strona, uklad.skala);
            auto it = obrazy_.find(strona);
            if (it != obrazy_.end() && it->obraz.pasuje(s, w, piksele, dpr)) {
                it->obraz.uaktualnij(*lista, w);
                p.drawImage(QPointF(0, 0), it->obraz.obraz());
            } else if (it != obrazy_.end() && it->obraz.pasujeProczSkali(s, w, dpr)) {
                // A new zoom: the picture of the old one stands in, scaled like the tiles' preview.
                it->obraz.uaktualnij(*lista, w);
                p.save();
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                p.drawImage(QRectF(0, 0, uklad.szer * uklad.skala, uklad.wys * uklad.skala), it->obraz.obraz());
                p.restore();
                zamow(strona, *lista, s, w, piksele, dpr);
            } else {
                it = obrazy_.insert(strona, Obraz{ObrazNotatek::narysuj(*lista, s, w, piksele, dpr), 0});
                p.drawImage(QPointF(0, 0), it->obraz.obraz());
            }
            it->uzyty = klatka_;
            ograniczPamiec(strona);
        }
    }
    if (marker) {
        if (const auto m = marker(); m && m->page == strona)
            rysujPinezke(p, uklad.naEkran(QPointF(m->x, m->y)));
    }
}

void WarstwaNotatek::ograniczPamiec(int strona)
{
    // Pictures of the pages drawn longest ago are let go once together they grow large.
    for (;;) {
        qint64 razem = 0;
        auto najstarszy = obrazy_.end();
        for (auto it = obrazy_.begin(); it != obrazy_.end(); ++it) {
            razem += qint64(it->obraz.obraz().width()) * it->obraz.obraz().height();
            if (it.key() != strona && (najstarszy == obrazy_.end() || it->uzyty < najstarszy->uzyty))
                najstarszy = it;
        }
        if (razem <= kMaksPikseliObrazu || najstarszy == obrazy_.end())
            break;
        obrazy_.erase(najstarszy);
    }
}

void WarstwaNotatek::zamow(int strona, const QList<Note>& lista, const StronaNotatek& s, const WidokNotatek& w,
                           QSize piksele, double dpr)
{
    // One picture at a time; the paint after it arrives asks for the zoom wanted by then.
    if (zadanie_)
        return;
    auto* obserwator = new QFutureWatcher<ObrazNotatek>;
    zadanie_ = std::make_unique<Zadanie>(Zadanie{strona, obserwator});
    QObject::connect(obserwator, &QFutureWatcherBase::finished, obserwator, [this, obserwator] {
        // A job already taken by czekaj() is not taken twice.
        if (zadanie_ && zadanie_->obserwator == obserwator)
            przyjmij();
    });
    // The worker reads its own copies: the list and the thumbnails are shared until the UI
    // thread changes them, and the page mapping holds the layout by value.
    QHash<QString, Thumb> zdjecia = w.cache ? w.cache->wszystkie() : QHash<QString, Thumb>{};
    WidokNotatek kopia = w;
    kopia.cache = nullptr;
    obserwator->setFuture(QtConcurrent::run(&pula_, [lista, s, kopia, zdjecia = std::move(zdjecia), piksele, dpr]() mutable {
#ifdef Q_OS_LINUX
        // Niced, so that the UI thread and the tiles' renderer get the processor first: the
        // scaled picture stands in meanwhile. Only this pool's thread ever runs here.
        setpriority(PRIO_PROCESS, id_t(gettid()), 10);
#endif
        kopia.zdjecia = &zdjecia;
        return ObrazNotatek::narysuj(lista, s, kopia, piksele, dpr);
    }));
}

void WarstwaNotatek::przyjmij()
{
    if (!zadanie_)
        return;
    const std::unique_ptr<Zadanie> z = std::move(zadanie_);
    ObrazNotatek wynik = z->obserwator->result();
    // Let go once its signal has reached every receiver.
    z->obserwator->disconnect();
    z->obserwator->deleteLater();
    // A page already sharp at the zoom wanted now keeps its picture.
    auto it = obrazy_.find(z->strona);
    const bool ostry = it != obrazy_.end() && it->obraz.skala() == chcianaSkala_.value(z->strona, -1);
    if (!ostry) {
        if (it == obrazy_.end())
            it = obrazy_.insert(z->strona, Obraz{});
        it->obraz = std::move(wynik);
        it->uzyty = ++klatka_;
        ograniczPamiec(z->strona);
    }
    if (odswiez)
        odswiez();
}

void WarstwaNotatek::czekaj()
{
    if (!zadanie_)
        return;
    zadanie_->obserwator->waitForFinished();
    przyjmij();
}

std::optional<WarstwaNotatek::Cel> WarstwaNotatek::cel(int strona, const UkladStrony& uklad, QPointF punkt) const
{
    if (marker) {
        if (const auto m = marker(); m && m->page == strona && polePinezki(uklad.naEkran(QPointF(m->x, m->y))).contains(punkt))
            return Cel{Cel::Co::pinezka, -1};
    }
    const QList<Note>* lista = notatki ? notatki() : nullptr;
    if (!lista)
        return std::nullopt;
    const auto t = trafienieNaStronie(*lista, stronaNotatek(strona, uklad), widok ? widok() : WidokNotatek{}, punkt);
    if (!t)
        return std::nullopt;
    return Cel{t->co == Trafienie::Co::znacznik ? Cel::Co::znacznik : Cel::Co::miniatura, t->indeks};
}
