/*
 * Keeps the tools sorted by priority, highest first, and links each tool to the host through its
 * host_ pointer so either side can unlink the other. Page events go through zdarzenie: a press
 * fixes the gesture's owner, and later moves, releases and cancels follow that owner. Keys,
 * cancels and mode-switch steps walk a copy of the list, and a tool that left in the meantime is
 * skipped.
 */
#include "app/viewer/narzedzia/host_narzedzi.h"

#include <algorithm>

// A destroyed tool takes itself out of the list, so the host never holds a dangling pointer to it.
NarzedziePlanu::~NarzedziePlanu()
{
    if (host_)
        host_->usun(this);
}

void NarzedziePlanu::odswiez()
{
    if (host_)
        host_->odswiez();
}

// The table order fixes the result order, which is also the order in which przelaczono delivers
// the steps.
QVector<Skutek> skutkiWlaczone(const SkutkiPrzelaczenia& s)
{
    QVector<Skutek> w;
    const std::pair<bool, Skutek> pola[] = {
        {s.resetEdycjiWierzcholkow, Skutek::ResetEdycjiWierzcholkow},
        {s.wylaczPomiar, Skutek::WylaczPomiar},
        {s.koniecEdycjiLinii, Skutek::KoniecEdycjiLinii},
        {s.wyczyscHover, Skutek::WyczyscHover},
        {s.zakonczLamanaCicho, Skutek::ZakonczLamanaCicho},
        {s.pokazObrysy, Skutek::PokazObrysy},
        {s.zamknijEdytowanePomieszczenie, Skutek::ZamknijEdytowanePomieszczenie},
        {s.zapiszInkPunktowo.has_value(), Skutek::ZapiszInkPunktowo},
    };
    for (const auto& [ustawione, k] : pola)
        if (ustawione)
            w.push_back(k);
    return w;
}

HostNarzedzi::~HostNarzedzi()
{
    // Tools that outlive the host lose their back pointer, so their destructor and odswiez no
    // longer call into it.
    for (NarzedziePlanu* n : narzedzia_)
        n->host_ = nullptr;
}

void HostNarzedzi::dodaj(NarzedziePlanu* n)
{
    // Null and already registered tools are ignored. A tool that belongs to another host is moved
    // out of it first.
    if (!n || narzedzia_.contains(n))
        return;
    if (n->host_)
        n->host_->usun(n);
    n->host_ = this;
    // The tool goes before the first tool with a strictly lower priority. With priorities [700,
    // 500, 500], a new 500 lands at index 3, after the earlier 500s.
    const auto gdzie = std::find_if(narzedzia_.begin(), narzedzia_.end(),
                                    [&](const NarzedziePlanu* m) { return m->priorytet() < n->priorytet(); });
    narzedzia_.insert(gdzie, n);
    odswiez();
}

void HostNarzedzi::usun(NarzedziePlanu* n)
{
    // A tool that is not registered is left untouched.
    if (!narzedzia_.removeOne(n))
        return;
    n->host_ = nullptr;
    // A removed owner must not receive the rest of its gesture.
    if (wlasciciel_ == n)
        wlasciciel_ = nullptr;
    odswiez();
}

bool HostNarzedzi::zdarzenie(const ZdarzenieStrony& z)
{
    switch (z.rodzaj) {
    case RodzajZdarzenia::Wcisniecie:
        // A press nobody released (a lost release) does not keep the new gesture from others.
        wlasciciel_ = nullptr;
        for (NarzedziePlanu* n : narzedzia_)
            if (n->zdarzenie(z)) {
                wlasciciel_ = n;
                return true;
            }
        return false;
    case RodzajZdarzenia::Ruch:
        // With no owner, a move returns false, so the view may pan.
        return wlasciciel_ && wlasciciel_->zdarzenie(z);
    case RodzajZdarzenia::Anulowanie: {
        // The owner is cleared before the call, so the gesture is over even if the tool calls back
        // into the host.
        NarzedziePlanu* w = std::exchange(wlasciciel_, nullptr);
        return w && w->zdarzenie(z);
    }
    case RodzajZdarzenia::Puszczenie:
        // The release of a gesture nobody took is offered to all, like a tap.
        if (NarzedziePlanu* w = std::exchange(wlasciciel_, nullptr))
            return w->zdarzenie(z);
        break;
    case RodzajZdarzenia::Stukniecie:
    case RodzajZdarzenia::DlugieNacisniecie:
    case RodzajZdarzenia::KlikWtorny:
    case RodzajZdarzenia::Najechanie:
        break;
    }
    // A tool may leave the host while handling an event: walk a copy.
    const QVector<NarzedziePlanu*> kolejka = narzedzia_;
    for (NarzedziePlanu* n : kolejka)
        if (narzedzia_.contains(n) && n->zdarzenie(z)) {
            // Whoever takes a long press keeps the rest of that gesture.
            if (z.rodzaj == RodzajZdarzenia::DlugieNacisniecie && !wlasciciel_)
                wlasciciel_ = n;
            return true;
        }
    return false;
}

bool HostNarzedzi::klawisz(const QKeyEvent& e)
{
    const QVector<NarzedziePlanu*> kolejka = narzedzia_;
    for (NarzedziePlanu* n : kolejka)
        if (narzedzia_.contains(n) && n->klawisz(e))
            return true;
    return false;
}

bool HostNarzedzi::anuluj()
{
    if (NarzedziePlanu* w = std::exchange(wlasciciel_, nullptr)) {
        // The owner gets a synthetic cancel that has only its kind set. All other fields keep
        // their default values.
        ZdarzenieStrony z;
        z.rodzaj = RodzajZdarzenia::Anulowanie;
        w->zdarzenie(z);
    }
    const QVector<NarzedziePlanu*> kolejka = narzedzia_;
    for (NarzedziePlanu* n : kolejka)
        if (narzedzia_.contains(n) && n->anuluj())
            return true;
    return false;
}

bool HostNarzedzi::przesuwanieDozwolone() const
{
    // A single refusing tool stops panning. With no tools, panning is allowed.
    return std::all_of(narzedzia_.cbegin(), narzedzia_.cend(), [](const NarzedziePlanu* n) { return n->pozwalaPrzesuwac(); });
}

QVector<WarstwaStrony*> HostNarzedzi::warstwy(int strona) const
{
    QVector<WarstwaNarzedzia> wszystkie;
    // Lowest priority first, so that among equal places the tool that answers first lies on top.
    for (auto it = narzedzia_.crbegin(); it != narzedzia_.crend(); ++it)
        for (const WarstwaNarzedzia& w : (*it)->warstwy(strona))
            if (w.warstwa)
                wszystkie.push_back(w);
    // The stable sort keeps the reversed order within one place. With notes at 700 and a pen at
    // 500 both using InneNarzedzia, the pen's layer comes first and the notes' layer is painted
    // over it.
    std::stable_sort(wszystkie.begin(), wszystkie.end(),
                     [](const WarstwaNarzedzia& a, const WarstwaNarzedzia& b) { return a.miejsce < b.miejsce; });
    QVector<WarstwaStrony*> w;
    w.reserve(wszystkie.size());
    for (const WarstwaNarzedzia& x : wszystkie)
        w.push_back(x.warstwa);
    return w;
}

void HostNarzedzi::przelaczono(const SkutkiPrzelaczenia& s, const TrybyWidoku& t)
{
    const QVector<NarzedziePlanu*> kolejka = narzedzia_;
    // Delivery is step by step: every tool that handles one step gets it before any tool gets the
    // next step.
    for (Skutek k : skutkiWlaczone(s))
        for (NarzedziePlanu* n : kolejka)
            if (narzedzia_.contains(n) && n->obslugiwaneSkutki().contains(k))
                n->skutek(k, s);
    for (NarzedziePlanu* n : kolejka)
        if (narzedzia_.contains(n))
            n->trybyZmienione(t);
    odswiez();
}
