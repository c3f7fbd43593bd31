/*
 * Keeps the plan list's state and drives its loading. start reads the remembered folder from the
 * settings, first recovers an older cloud reference if one is flagged, and then, on a later
 * event-loop turn, loads the project data and refreshes the plans. refresh bumps a generation
 * counter and then either lists a local folder at once or starts a cloud listing that may take up
 * to three attempts. A cloud listing ignores answers once a newer refresh has replaced it. Every
 * asynchronous callback holds a QPointer and returns if the state is gone. The busy indicator is a
 * counter, and loadLocks rebuilds the map of plans held elsewhere after each new list.
 */
#include "app/home/stan_home.h"


#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace {

// Each call opens a fresh settings object on the same fixed store, so callbacks that run later can
// write to it without keeping one alive.
QSettings preferencje() { return QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro")); }

} // namespace

StanHome::StanHome(KlientChmury klient, QObject* parent) : QObject(parent), klient_(std::move(klient)) {}

// The title and plan signals fire before any listing, so the screen can show the remembered
// folder's name right away.
void StanHome::start(std::function<void()> dalejPo)
{
    QSettings p = preferencje();
    const QString zapisany = p.value(QLatin1String(kPrefFolder)).toString();
    nazwaFolderu_ = p.value(QLatin1String(kPrefFolderName)).toString();
    sciezkaFolderu_ = p.value(QLatin1String(kPrefFolderPath)).toString();
    const FolderPlanow f = rozpoznajFolder(zapisany);
    // A cloud reference is kept with the "saf:" prefix so that wChmurze and drzewo can parse
    // folder_ back into its parts.
    folder_ = f.chmura ? QStringLiteral("saf:") + f.wartosc : f.wartosc;
    // For a local folder the shown path is the folder itself, so it overrides whatever path was
    // stored.
    if (!f.chmura && !folder_.isEmpty())
        sciezkaFolderu_ = folder_;
    emit tytulZmieniony();
    emit planyZmienione();

    // Each callback below checks this guard, because the state may be destroyed while the client
    // is still working.
    const QPointer<StanHome> ja(this);
    auto dalej = [ja, dalejPo] {
        if (!ja)
            return;
        if (ja->wChmurze()) {
            // The readable path arrives later and replaces sciezkaFolderu_ only when it is
            // non-blank after trimming; it is stored for the next start as well.
            ja->klient_.safTreePath(ja->drzewo(), [ja](std::optional<QString> sciezka) {
                if (!ja || !sciezka || sciezka->trimmed().isEmpty())
                    return;
                ja->sciezkaFolderu_ = sciezka->trimmed();
                preferencje().setValue(QLatin1String(kPrefFolderPath), ja->sciezkaFolderu_);
                emit ja->tytulZmieniony();
            });
        }
        // Start without waiting on any of these.
        ja->wczytajUstawienia();
        ja->refresh();
        if (dalejPo)
            dalejPo();
    };
    // Recovery runs before the listing, so the listing uses the new reference. If recovery returns
    // nothing or an empty reference, the old stored value stays and the listing still goes ahead.
    if (f.doOdzyskania) {
        klient_.recoverSafFolder(f.wartosc, [ja, dalej](std::optional<std::pair<QString, QString>> nowy) {
            if (!ja)
                return;
            if (nowy && !nowy->first.isEmpty()) {
                ja->folder_ = QStringLiteral("saf:") + nowy->first;
                if (ja->nazwaFolderu_.isEmpty())
                    ja->nazwaFolderu_ = nowy->second;
                preferencje().setValue(QLatin1String(kPrefFolder), ja->folder_);
                emit ja->tytulZmieniony();
            }
            // A zero-delay timer runs dalej after the current call returns. Because ja is the
            // timer's context, the timer is dropped if the state is destroyed first.
            QTimer::singleShot(0, ja, dalej);
        });
    } else {
        QTimer::singleShot(0, this, dalej);
    }
}

// Clamped at zero, so an extra release cannot push the count negative. For example, true, true,
// false, false, false gives 1, 2, 1, 0, 0, and the next true shows the indicator again.
void StanHome::ustawZajety(bool z)
{
    zajety_ = std::max(0, zajety_ + (z ? 1 : -1));
    emit zajetyZmieniony();
}

// The new generation makes any cloud listing still in flight discard its answers.
void StanHome::refresh(bool user)
{
    ++pokolenie_;
    if (wChmurze()) {
        odswiezChmure(user);
        return;
    }
    plany_ = planyLokalne(folder_);
    emit planyZmienione();
    loadLocks();
}

// Stan is shared by all the closures of one refresh. przed is the plan count before it, listy
// holds each attempt's answer, proba counts the attempts, and zegar measures how long the
// indicator has been on.
void StanHome::odswiezChmure(bool user)
{
    struct Stan {
        qsizetype przed = 0;
        QList<QList<PlikWChmurze>> listy;
        int proba = 0;
        QElapsedTimer zegar;
    };
    auto stan = std::make_shared<Stan>();
    stan->przed = plany_.size();
    stan->zegar.start();
    ustawZajety(true);
    // The generation and the folder tree are captured now, so that answers are checked against,
    // and merged for, the folder this refresh began with.
    const int pokolenie = pokolenie_;
    const QString drzewoTeraz = drzewo();
    const QPointer<StanHome> ja(this);

    // The indicator stays at least 600 ms, so that a quick answer is still seen.
    auto koniec = [ja, stan] {
        if (!ja)
            return;
        // For example, an answer after 150 ms keeps the indicator on 450 ms more, while one after
        // 900 ms releases it at once.
        const qint64 zostalo = std::max<qint64>(0, 600 - stan->zegar.elapsed());
        QTimer::singleShot(static_cast<int>(zostalo), ja, [ja] { ja->ustawZajety(false); });
    };
    auto gotowe = [ja, stan, user, pokolenie, drzewoTeraz, koniec] {
        // A replaced refresh still calls koniec, so its share of the busy count is released even
        // though its lists are dropped.
        if (!ja || ja->pokolenie_ != pokolenie) {
            koniec();
            return;
        }
        ja->plany_ = scalListyChmury(stan->listy, drzewoTeraz);
        emit ja->planyZmienione();
        ja->loadLocks();
        // For an empty result, the folder info decides the message: an answer means the folder is
        // readable but empty, and no answer means the folder cannot be seen.
        if (ja->plany_.isEmpty()) {
            ja->klient_.safFolderInfo(drzewoTeraz, [ja, koniec](std::optional<SafFolderInfo> info) {
                if (ja)
                    emit ja->komunikat(info ? QStringLiteral("Ten folder jest pusty (dostawca nie zwrócił żadnych pozycji).")
                                            : QStringLiteral("Nie widzę plików w tym folderze. Wybierz folder ponownie "
                                                             "(ikona folderu) i wskaż ten z planami."),
                                       0);
                koniec();
            });
            return;
        }
        // Only a refresh the user asked for shows a summary. It stays 6000 ms when the count is
        // unchanged and 3000 ms when it changed.
        if (user) {
            const qsizetype m = ja->plany_.size();
            const bool bezZmian = m == stan->przed;
            emit ja->komunikat(podsumowanieOdswiezenia(m, stan->przed, QTime::currentTime()), bezZmian ? 6000 : 3000);
        }
        koniec();
    };
    // Up to three listings, 0, 800 and 1800 ms apart: a provider still syncing may answer short.
    auto krok = std::make_shared<std::function<void()>>();
    *krok = [ja, stan, pokolenie, drzewoTeraz, gotowe, koniec, krok] {
        static constexpr int kPrzerwy[] = {0, 800, 1800};
        // proba is 0, 1 or 2 here, because the check after each answer stops at 3 before another
        // step runs.
        const int przerwa = kPrzerwy[stan->proba];
        // krok holds a pointer to itself, so every ending sets it to nullptr to break that cycle
        // and free the closures.
        QTimer::singleShot(przerwa, ja, [ja, stan, pokolenie, drzewoTeraz, gotowe, koniec, krok] {
            if (!ja) {
                *krok = nullptr;
                return;
            }
            ja->klient_.listSafPdfs(
                drzewoTeraz, [ja, stan, pokolenie, gotowe, koniec, krok](std::optional<QList<PlikWChmurze>> lista,
                                                                         QString blad) {
                    if (!ja) {
                        *krok = nullptr;
                        return;
                    }
                    // If the listing fails during the current generation, the list and the lock
                    // map are emptied and the error is shown. A failure from a replaced refresh
                    // only releases the indicator.
                    if (!lista) {
                        if (ja->pokolenie_ == pokolenie) {
                            ja->plany_.clear();
                            ja->trzymane_.clear();
                            emit ja->planyZmienione();
                            emit ja->komunikat(QStringLiteral("Nie mogę odczytać folderu z chmury: ") + blad, 0);
                        }
                        koniec();
                        *krok = nullptr;
                        return;
                    }
                    stan->listy.append(*lista);
                    ++stan->proba;
                    // It stops early once a list that was not empty before has grown. For example,
                    // with przed 5, a first answer of 7 finishes after one listing. With przed 0
                    // all three listings always run.
                    if ((stan->przed >= 1 && lista->size() > stan->przed) || stan->proba >= 3) {
                        gotowe();
                        *krok = nullptr;
                        return;
                    }
                    (*krok)();
                });
        });
    };
    (*krok)();
}

// On success it sets a flag so that the next return to the program refreshes the list once; on
// failure it only shows a message.
void StanHome::otworzDysk()
{
    const QPointer<StanHome> ja(this);
    klient_.openDriveApp(drzewo(), [ja](bool otwarty) {
        if (!ja)
            return;
        if (!otwarty) {
            emit ja->komunikat(QStringLiteral("Nie widzę aplikacji Dysk Google na tym urządzeniu"), 0);
            return;
        }
        ja->odswiezPoPowrocie_ = true;
        emit ja->komunikat(ja->nazwaFolderu_.isEmpty()
                               ? QStringLiteral("Dysk otwarty na Twoim folderze — po powrocie lista odświeży się sama")
                               : QStringLiteral("Dysk: wpisane „") + ja->nazwaFolderu_ +
                                     QStringLiteral("” — dotknij folderu, po powrocie lista odświeży się sama"),
                           0);
    });
}

void StanHome::poPowrocie()
{
    if (!odswiezPoPowrocie_)
        return;
    // The flag is cleared before refreshing, so only the first return after opening triggers a
    // refresh. refresh(true) shows the summary.
    odswiezPoPowrocie_ = false;
    refresh(true);
}

// Builds a fresh map keyed by plan name and then replaces the old one whole. Plans with no other
// holder are left out, and of two plans with the same name the later one wins. Cloud plans check
// their lock through the client's lockIo, while local ones use their file path.
void StanHome::loadLocks()
{
    QHash<QString, LockOwner> wynik;
    for (const WpisPlanu& w : std::as_const(plany_)) {
        const auto store = w.wChmurze() ? PlanLock::forCloud(w.drzewo, w.nazwa, klient_.lockIo)
                                        : PlanLock::forFile(w.sciezka);
        if (auto owner = PlanLock::otherHolder(*store))
            wynik.insert(w.nazwa, *owner);
    }
    trzymane_ = wynik;
    emit planyZmienione();
}

void StanHome::wczytajUstawienia()
{
    // A folder that is empty or in the cloud leaves no project data; the title signal fires in
    // either case.
    if (folder_.isEmpty() || wChmurze()) {
        // No cloud provider here: a cloud folder has no readable project data.
        ustawienia_.reset();
    } else {
        ustawienia_ = wczytajUstawieniaProjektu(folder_);
    }
    emit tytulZmieniony();
}

bool StanHome::zapiszUstawienia(const UstawieniaProjektu& u)
{
    // Saving into a cloud folder is not offered.
    const bool zapisane = !wChmurze() && zapiszUstawieniaProjektu(folder_, u);
    ustawienia_ = u;
    emit tytulZmieniony();
    return zapisane;
}

void StanHome::ustawFolderLokalny(const QString& wybrany)
{
    // The path is normalized, so "/a/b/../c/" becomes "/a/c". The name then comes from
    // ostatniCzlon, and all three values are stored before the project data is read and the plans
    // are listed.
    const QString sciezka = QDir::cleanPath(wybrany);
    folder_ = sciezka;
    nazwaFolderu_ = ostatniCzlon(sciezka);
    sciezkaFolderu_ = sciezka;
    QSettings p = preferencje();
    p.setValue(QLatin1String(kPrefFolder), folder_);
    p.setValue(QLatin1String(kPrefFolderName), nazwaFolderu_);
    p.setValue(QLatin1String(kPrefFolderPath), sciezkaFolderu_);
    emit tytulZmieniony();
    wczytajUstawienia();
    refresh();
}

bool StanHome::zacznijSprawdzanie()
{
    // Only one update check runs at a time; a second call returns false and changes nothing.
    if (sprawdzanie_)
        return false;
    sprawdzanie_ = true;
    emit sprawdzanieZmienione();
    return true;
}

void StanHome::poSprawdzeniu(std::optional<Wydanie> wydanie, const QString& wlasnaWersja)
{
    sprawdzanie_ = false;
    // A release is kept only when one arrived and czyNowsza reports it newer than the running
    // version; otherwise any earlier result is cleared.
    nowsze_ = wydanie && czyNowsza(wydanie->wersja, wlasnaWersja) ? wydanie : std::nullopt;
    emit sprawdzanieZmienione();
}
