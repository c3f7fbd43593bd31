/*
 * Helpers behind the plan list that work on plain values. They list local PDFs, merge several
 * cloud listings into one sorted list and decode the stored folder value. They also build the
 * title, row, empty-list, refresh and lock-dialog texts. klientChmuryBezDostawcy returns a cloud
 * client whose callbacks answer at once with empty or failed results, so the list still works with
 * no provider.
 */
#include "app/home/plan_lista.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

QList<WpisPlanu> planyLokalne(const QString& folder)
{
    QList<WpisPlanu> wynik;
    if (folder.isEmpty())
        return wynik;
    const QDir dir(folder);
    if (!dir.exists())
        return wynik;
    // Hidden files are included and directories excluded. NoSort skips QDir's ordering because the
    // list is sorted below.
    const QFileInfoList pliki = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& f : pliki) {
        const QString sciezka = f.absoluteFilePath();
        // The suffix is compared lower-cased, so "Plan.PDF" is kept. Only files directly in the
        // folder are listed.
        if (!sciezka.toLower().endsWith(QLatin1String(".pdf")))
            continue;
        wynik.append(WpisPlanu{f.fileName(), sciezka, std::nullopt, {}});
    }
    // Within one folder, the full path orders the entries by file name, ignoring case.
    std::sort(wynik.begin(), wynik.end(), [](const WpisPlanu& a, const WpisPlanu& b) {
        return a.sciezka.toLower() < b.sciezka.toLower();
    });
    return wynik;
}

QList<WpisPlanu> scalListyChmury(const QList<QList<PlikWChmurze>>& listy, const QString& drzewo)
{
    QList<WpisPlanu> wynik;
    QSet<QString> widziane;
    for (const auto& lista : listy)
        for (const PlikWChmurze& p : lista) {
            // The first listing that contains a relative path wins, so earlier lists take priority
            // over later ones.
            if (widziane.contains(p.relPath))
                continue;
            widziane.insert(p.relPath);
            wynik.append(WpisPlanu{p.relPath, {}, p, drzewo});
        }
    // stable_sort keeps names that differ only in case in listing order, since their lower-cased
    // forms compare equal.
    std::stable_sort(wynik.begin(), wynik.end(), [](const WpisPlanu& a, const WpisPlanu& b) {
        return a.nazwa.toLower() < b.nazwa.toLower();
    });
    return wynik;
}

FolderPlanow rozpoznajFolder(const QString& zapisany)
{
    FolderPlanow f;
    f.wartosc = zapisany.startsWith(QLatin1String("saf:")) ? zapisany.mid(4) : zapisany;
    const bool content = f.wartosc.startsWith(QLatin1String("content://"));
    f.chmura = content || f.wartosc.contains(QLatin1String("doc=encoded")) || f.wartosc.contains(QLatin1String(";doc="));
    f.doOdzyskania = f.chmura && !content;
    return f;
}

bool czyFolderDysku(const QString& referencja) { return referencja.contains(QLatin1String("docs")); }

QString ostatniCzlon(const QString& folder)
{
    QString s = folder;
    // The size > 1 test keeps a lone "/" intact. Example: "C:\plany\" becomes "C:\plany", and the
    // component returned is "plany".
    while (s.size() > 1 && (s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'))))
        s.chop(1);
    // lastIndexOf gives -1 when a separator is absent, so max picks whichever separator comes
    // last, even when both styles are mixed.
    const qsizetype i = std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    return i >= 0 ? s.mid(i + 1) : s;
}

QString tytulGlowny(const QString& naglowek, const QString& nazwaFolderu, const QString& folder)
{
    if (!naglowek.isEmpty())
        return naglowek;
    if (!nazwaFolderu.isEmpty())
        return nazwaFolderu;
    // Example: the folder "/" has an empty last component, so the fixed title is used.
    const QString czlon = ostatniCzlon(folder);
    if (!czlon.isEmpty())
        return czlon;
    return QStringLiteral("Kelvaro");
}

QString tytulDrugi(const QString& sciezkaFolderu, const QString& folder, const QString& nazwaFolderu)
{
    // Returns the first non-empty value in this order; whitespace-only strings count as non-empty.
    for (const QString* s : {&sciezkaFolderu, &folder, &nazwaFolderu})
        if (!s->isEmpty())
            return *s;
    return QStringLiteral("wybierz folder");
}

QString tytulPodpowiedz(const QString& sciezkaFolderu, const QString& nazwaFolderu)
{
    if (!sciezkaFolderu.isEmpty())
        return sciezkaFolderu;
    if (!nazwaFolderu.isEmpty())
        return nazwaFolderu;
    return QStringLiteral("Kelvaro");
}

QString drugaLiniaWpisu(const WpisPlanu& wpis, const std::optional<LockOwner>& trzyma)
{
    QStringList czesci;
    if (wpis.chmura) {
        // Size in MiB with one decimal: 1572864 bytes show as 1.5.
        const double mb = static_cast<double>(wpis.chmura->rozmiar) / 1048576.0;
        czesci << QString::number(mb, 'f', 1) + QStringLiteral(" MB · chmura, kopia lokalna");
    }
    if (trzyma)
        czesci << QStringLiteral("edytowany na: ") + trzyma->name;
    return czesci.join(QStringLiteral(" · "));
}

QString tekstPustejListy(bool chmura)
{
    return chmura ? QStringLiteral("W tym folderze w chmurze nie ma PDF-ów.\nWybierz inny folder (ikona folderu).")
                  : QStringLiteral("Wybierz folder z planami (PDF)");
}

QString podsumowanieOdswiezenia(qsizetype teraz, qsizetype przed, const QTime& czas)
{
    const QString godzina = QLocale().toString(czas, QLocale::ShortFormat);
    const QString razem = QString::number(teraz);
    // Example: 12 now and 9 before give "Doszło 3 · razem 12 · " followed by the short local time.
    if (teraz > przed)
        return QStringLiteral("Doszło %1 · razem %2 · %3").arg(QString::number(teraz - przed), razem, godzina);
    if (teraz < przed)
        return QStringLiteral("Ubyło %1 · razem %2 · %3").arg(QString::number(przed - teraz), razem, godzina);
    return QStringLiteral("Bez zmian · %1 · %2").arg(razem, godzina);
}

QString tekstDialoguBlokady(const LockOwner& wlasciciel)
{
    return QStringLiteral("Rysunek jest teraz otwarty na: ") + wlasciciel.name + QStringLiteral("\nOstatni sygnał: ") +
           wlasciciel.ago() + QStringLiteral(".\n\nOtwarcie tutaj może nadpisać zmiany z tamtego urządzenia.");
}

KlientChmury klientChmuryBezDostawcy()
{
    KlientChmury k;
    // Every callback below is called synchronously, before the request returns.
    k.listSafPdfs = [](const QString&, std::function<void(std::optional<QList<PlikWChmurze>>, QString)> gotowe) {
        gotowe(QList<PlikWChmurze>{}, {});
    };
    k.safFolderInfo = [](const QString&, std::function<void(std::optional<SafFolderInfo>)> gotowe) {
        gotowe(SafFolderInfo{});
    };
    k.openDriveApp = [](const QString&, std::function<void(bool)> gotowe) { gotowe(false); };
    k.recoverSafFolder = [](const QString&, std::function<void(std::optional<std::pair<QString, QString>>)> gotowe) {
        gotowe(std::nullopt);
    };
    k.safTreePath = [](const QString&, std::function<void(std::optional<QString>)> gotowe) { gotowe(std::nullopt); };
    k.safMaterialize = [](const QString&, const PlikWChmurze&, std::function<void(QString, QString)> gotowe) {
        gotowe({}, QStringLiteral("Pobieranie z chmury nie powiodło się"));
    };
    // No lock text is ever there, and writing or deleting one has no effect.
    k.lockIo.czytaj = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
    k.lockIo.zapisz = [](const QString&, const QString&, const QString&) {};
    k.lockIo.usun = [](const QString&, const QString&) {};
    return k;
}
