/*
 * Keeps the registry of the libraries and fonts the program uses, with their licences, in a
 * function-local static list that zarejestrujLicencje fills once. The lookups by shared-library
 * name or asset path scan that list in registration order and return a pointer into it, or
 * nullptr. Licence texts are read from resources named after each entry's package. Before
 * registration, every lookup finds nothing.
 */
#include "app/help/licencje.h"

#include <QFile>

namespace {
// A function-local static is created on first use, so every function here reaches the same list.
QList<Licencja>& lista()
{
    static QList<Licencja> l;
    return l;
}

// File names are ASCII, so Latin-1 suffices; display names and licences go through fromUtf8 for
// Polish letters.
QStringList nazwy(std::initializer_list<const char*> n)
{
    QStringList wynik;
    for (const char* s : n)
        wynik << QString::fromLatin1(s);
    return wynik;
}

// A library entry fills only the library names and an asset entry only the asset paths, so each is
// found by just one of the two lookups.
Licencja biblioteka(const char* nazwa, const char* licencja, const char* pakiet, std::initializer_list<const char*> pliki)
{
    return {QString::fromUtf8(nazwa), QString::fromUtf8(licencja), QString::fromLatin1(pakiet), nazwy(pliki), {}};
}

Licencja zasob(const char* nazwa, const char* licencja, const char* pakiet, std::initializer_list<const char*> pliki)
{
    return {QString::fromUtf8(nazwa), QString::fromUtf8(licencja), QString::fromLatin1(pakiet), {}, nazwy(pliki)};
}
} // namespace

void zarejestrujLicencje()
{
    // A second call leaves the list untouched, so pointers returned by the lookups stay valid.
    if (!lista().isEmpty())
        return;
    lista() = {
        biblioteka("Qt 6 (Core, Gui, Widgets, Network, Concurrent, D-Bus)", "GNU LGPL v3", "libqt6core6",
                   {"libQt6Core.so", "libQt6Gui.so", "libQt6Widgets.so", "libQt6Network.so", "libQt6Concurrent.so",
                    "libQt6DBus.so"}),
        biblioteka("Qt PDF z silnikiem PDFium", "GNU LGPL v3; PDFium: BSD-3-Clause / Apache-2.0", "libqt6pdf6",
                   {"libQt6Pdf.so"}),
        biblioteka("Qt Multimedia", "GNU LGPL v3", "libqt6multimedia6", {"libQt6Multimedia.so"}),
        biblioteka("Qt Serial Port", "GNU LGPL v3", "libqt6serialport6", {"libQt6SerialPort.so"}),
        biblioteka("libglvnd (OpenGL, GLX)", "MIT", "libglx0", {"libGLX.so", "libOpenGL.so"}),
        biblioteka("qpdf", "Apache-2.0", "libqpdf29", {"libqpdf.so"}),
        biblioteka("libxlsxwriter", "BSD-2-Clause", "libxlsxwriter4", {"libxlsxwriter.so"}),
        biblioteka("libzip", "BSD-3-Clause", "libzip4", {"libzip.so"}),
        biblioteka("zlib", "zlib", "zlib1g", {"libz.so"}),
        biblioteka("Biblioteka standardowa C++ i biblioteka wsparcia GCC", "GNU GPL v3 z wyjątkiem GCC Runtime Library",
                   "libstdc++6", {"libstdc++.so", "libgcc_s.so"}),
        biblioteka("Biblioteka C GNU (glibc)", "GNU LGPL v2.1", "libc6", {"libc.so", "libm.so", "ld-linux-x86-64.so"}),
        zasob("Czcionki DejaVu (DejaVu Sans w eksportowanych PDF-ach)", "Bitstream Vera / domena publiczna",
              "fonts-dejavu-core", {":/fonts/DejaVuSans.ttf"}),
    };
}

const QList<Licencja>& licencje() { return lista(); }

const Licencja* licencjaBiblioteki(const QString& soname)
{
    // The first matching entry in registration order wins.
    for (const Licencja& l : lista()) {
        for (const QString& b : l.biblioteki) {
            // "libz.so" covers "libz.so" and "libz.so.1", never "libzip.so.4".
            if (soname == b || (soname.startsWith(b) && soname.at(b.size()) == QLatin1Char('.')))
                return &l;
        }
    }
    return nullptr;
}

const Licencja* licencjaZasobu(const QString& sciezka)
{
    for (const Licencja& l : lista()) {
        // Paths must match exactly: ":/fonts/DejaVuSans.ttf" is found, while any other spelling of
        // it is not.
        if (l.zasoby.contains(sciezka))
            return &l;
    }
    return nullptr;
}

QString tekstLicencji(const Licencja& l)
{
    // The resource is named after the package: "zlib1g" reads ":/licencje/zlib1g".
    QFile f(QStringLiteral(":/licencje/") + l.pakiet);
    // A missing resource yields an empty string rather than an error, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString notaPrawna()
{
    return QStringLiteral(
        "© 2026 Kelvaro. Wszelkie prawa zastrzeżone.\n\n"
        "Kelvaro służy do opisywania planów budowlanych w PDF: notatki ze zdjęciami, obrysy pomieszczeń, "
        "pomiary natężenia oświetlenia i raporty. Program jest dostarczany „tak jak jest”, bez gwarancji "
        "przydatności do określonego celu; wyniki pomiarów i raportów sprawdza osoba, która je podpisuje.\n\n"
        "Program korzysta z poniższych bibliotek i czcionek open source na warunkach ich licencji; pełne teksty "
        "licencji są dołączone do programu. Biblioteki są dołączane dynamicznie z systemu, więc każdą z nich można "
        "zastąpić własną, zgodną wersją. Ikona programu i rysowane przez niego symbole są częścią programu.");
}
