/*
 * The command-line entry point. The subsystems' commands are collected once into a static list,
 * which also drives the help text, and the first argument picks what runs. Help and version return
 * 0, an unknown name returns 2, a thrown exception returns 1, and anything else returns the
 * command's own code.
 */
#include "app/komendy.h"

#include "app/drawing/komenda_import.h"
#include "app/drawing/komenda_layers.h"
#include "app/export/komenda_eksport.h"
#include "app/home/version.h"
#include "app/plan/komenda_plan.h"
#include "app/reports/komenda_raport.h"
#include "app/rooms/komenda_pomieszczen.h"

namespace {

QList<Komenda> zbierz()
{
    QList<Komenda> k;
    // One line per command; each subsystem builds its own.
    k.append(komendaCheck());
    k.append(komendaReport());
    k.append(komendaExport());
    k.append(komendaMerge());
    k.append(komendaLayers());
    k.append(komendaImportRooms());
    k.append(komendaRooms());
    return k;
}

void pomoc(QTextStream& out)
{
    out << "Kelvaro " << wersjaProgramu() << "\n\n"
        << "Użycie:\n"
        << "  Kelvaro                 uruchamia okno programu\n"
        << "  Kelvaro --version       wypisuje wersję programu\n"
        << "  Kelvaro --help          wypisuje tę pomoc\n";
    for (const Komenda& k : komendy())
        out << "  Kelvaro " << k.skladnia << "\n      " << k.opis << "\n";
}

} // namespace

const QList<Komenda>& komendy()
{
    // Built on first use and reused afterwards; C++ makes this static's initialization
    // thread-safe.
    static const QList<Komenda> lista = zbierz();
    return lista;
}

int uruchomKomende(const QStringList& argumenty, QTextStream& wyjscie, QTextStream& bledy)
{
    if (argumenty.isEmpty()) {
        pomoc(wyjscie);
        return 0;
    }
    const QString nazwa = argumenty.first();
    if (nazwa == QLatin1String("--version") || nazwa == QLatin1String("-v")) {
        wyjscie << "Kelvaro " << wersjaProgramu() << "\n";
        return 0;
    }
    if (nazwa == QLatin1String("--help") || nazwa == QLatin1String("-h")) {
        pomoc(wyjscie);
        return 0;
    }
    // The first command whose name matches runs with the remaining arguments.
    for (const Komenda& k : komendy()) {
        if (k.nazwa == nazwa) {
            try {
                return k.uruchom(argumenty.mid(1), wyjscie, bledy);
            } catch (const std::exception& e) {
                bledy << "Błąd: " << QString::fromUtf8(e.what()) << "\n";
                return 1;
            }
        }
    }
    bledy << "Nieznane polecenie: " << nazwa << "\nLista poleceń: Kelvaro --help\n";
    return 2;
}
