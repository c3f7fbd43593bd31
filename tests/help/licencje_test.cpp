// The registered licences against what the build really links and ships: a library or font added
// without its licence, or a licence left behind when its library goes, fails here.
#include "app/help/licencje.h"
#include "tests/support/qt_app.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The shared libraries an ELF file names as needed, as the dynamic loader reads them.
QStringList potrzebne(const QString& plik)
{
    QProcess p;
    p.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), plik});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList wynik;
    static const QRegularExpression re(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext())
        wynik << it.next().captured(1);
    return wynik;
}

// Runtimes of the checking build's sanitizers: never part of a shipped program.
bool sanitizer(const QString& soname)
{
    static const QRegularExpression re(QStringLiteral(R"(^lib(asan|ubsan|lsan|tsan)\.so)"));
    return re.match(soname).hasMatch();
}

// What the program is made of: the program itself and every shared library of its own beside it
// and in its data folder. KELVARO_PROGRAM_DIR names another program folder to check (the
// package's, unpacked); by default the one this build made.
QStringList plikiProgramu()
{
    const QString inny = qEnvironmentVariable("KELVARO_PROGRAM_DIR");
    const QFileInfo program(inny.isEmpty() ? QStringLiteral(KELVARO_PROGRAM) : inny + QStringLiteral("/Kelvaro"));
    const QFileInfo app(inny.isEmpty() ? QStringLiteral(KELVARO_APP_SO) : inny + QStringLiteral("/data/app.so"));
    QStringList pliki{program.absoluteFilePath()};
    for (const QDir& d : {program.absoluteDir(), app.absoluteDir()}) {
        for (const QFileInfo& f : d.entryInfoList({QStringLiteral("*.so")}, QDir::Files))
            pliki << f.absoluteFilePath();
    }
    return pliki;
}

// The libraries the program links, by the file that needs each, without its own and without
// the sanitizer runtimes.
QMap<QString, QString> dolaczone()
{
    const QStringList pliki = plikiProgramu();
    QSet<QString> wlasne;
    for (const QString& p : pliki)
        wlasne << QFileInfo(p).fileName();
    QMap<QString, QString> wynik;
    for (const QString& plik : pliki) {
        const QStringList potrzebuje = potrzebne(plik);
        EXPECT_FALSE(potrzebuje.isEmpty()) << "readelf read nothing from " << plik.toStdString();
        for (const QString& so : potrzebuje) {
            if (!wlasne.contains(so) && !sanitizer(so))
                wynik.insert(so, QFileInfo(plik).fileName());
        }
    }
    return wynik;
}

class Licencje : public ::testing::Test {
protected:
    void SetUp() override { zarejestrujLicencje(); }
};

TEST_F(Licencje, BibliotekaRozpoznanaPoNazwieDoKropki)
{
    struct Przypadek {
        const char* soname;
        const char* pakiet;  // nullptr: no entry
    } przypadki[] = {
        {"libz.so.1", "zlib1g"},
        {"libz.so", "zlib1g"},
        {"libzip.so.4", "libzip4"},
        {"libQt6Core.so.6", "libqt6core6"},
        {"libQt6Pdf.so.6", "libqt6pdf6"},
        {"libQt6PdfWidgets.so.6", nullptr},
        {"libzstd.so.1", nullptr},
        {"libm.so.6", "libc6"},
        {"libmagic.so.1", nullptr},
    };
    for (const auto& p : przypadki) {
        const Licencja* l = licencjaBiblioteki(QString::fromLatin1(p.soname));
        if (!p.pakiet) {
            EXPECT_EQ(l, nullptr) << p.soname;
        } else {
            EXPECT_TRUE(l && l->pakiet == QLatin1String(p.pakiet)) << p.soname;
        }
    }
}

TEST_F(Licencje, KazdaBibliotekaProgramuMaLicencje)
{
    ASSERT_GE(plikiProgramu().size(), 2) << "the program and its application library must be built";
    const QMap<QString, QString> linkowane = dolaczone();
    ASSERT_FALSE(linkowane.isEmpty());
    QStringList bezLicencji;
    for (auto it = linkowane.cbegin(); it != linkowane.cend(); ++it) {
        if (!licencjaBiblioteki(it.key()))
            bezLicencji << it.key() + QStringLiteral(" (") + it.value() + QStringLiteral(")");
    }
    EXPECT_TRUE(bezLicencji.isEmpty()) << "linked without a registered licence: "
                                       << bezLicencji.join(QStringLiteral(", ")).toStdString();
}

TEST_F(Licencje, KazdaLicencjaBibliotekiMaSwojaBiblioteke)
{
    if (!qEnvironmentVariableIsEmpty("KELVARO_PROGRAM_DIR"))
        GTEST_SKIP() << "checked against the program this build made";
    const QMap<QString, QString> linkowane = dolaczone();
    // No notice for something the program dropped: each entry covers a library still linked
    // (the loader's own name and the like may be linked by one build type only).
    for (const Licencja& l : licencje()) {
        if (l.biblioteki.isEmpty())
            continue;
        bool jest = false;
        for (auto it = linkowane.cbegin(); it != linkowane.cend(); ++it)
            jest = jest || licencjaBiblioteki(it.key()) == &l;
        EXPECT_TRUE(jest) << l.biblioteka.toStdString() << " is registered but none of its libraries is linked";
    }
}

TEST_F(Licencje, KazdaCzcionkaAplikacjiMaLicencje)
{
    ensureQtApp();
    // The real application library registers its resources when it is loaded.
    QLibrary app(QStringLiteral(KELVARO_APP_SO));
    ASSERT_TRUE(app.load()) << app.errorString().toStdString();

    QSet<QString> czcionki;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString s = QFileInfo(p).suffix().toLower();
        if (p.startsWith(QLatin1String(":/fonts/")) || s == QLatin1String("ttf") || s == QLatin1String("otf"))
            czcionki << p;
    }
    EXPECT_FALSE(czcionki.isEmpty()) << "the exports' font is not in the application library";
    for (const QString& c : czcionki)
        EXPECT_NE(licencjaZasobu(c), nullptr) << c.toStdString() << " ships without a registered licence";
    for (const Licencja& l : licencje()) {
        for (const QString& z : l.zasoby)
            EXPECT_TRUE(czcionki.contains(z)) << z.toStdString() << " is registered but not shipped";
    }
}

TEST_F(Licencje, KazdyWpisMaPelnyTekstZSystemu)
{
    ASSERT_FALSE(licencje().isEmpty());
    QSet<QString> pakiety;
    for (const Licencja& l : licencje()) {
        EXPECT_FALSE(pakiety.contains(l.pakiet)) << l.pakiet.toStdString();
        pakiety << l.pakiet;
        const QString t = tekstLicencji(l);
        EXPECT_TRUE(t.contains(QStringLiteral("copyright"), Qt::CaseInsensitive)) << l.pakiet.toStdString();
        // The text is the packaged one, not a summary.
        QFile systemowy(QStringLiteral("/usr/share/doc/") + l.pakiet + QStringLiteral("/copyright"));
        if (systemowy.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(t, QString::fromUtf8(systemowy.readAll())) << l.pakiet.toStdString();
        }
    }
}

} // namespace
