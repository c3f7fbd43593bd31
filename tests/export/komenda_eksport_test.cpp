// `Kelvaro export` on the sample plan with a photo, a voice note, strokes and rooms, as a real
// child process, checked with the independent readers.
#include "app/plan/plan_json.h"

#include "plan_eksportu.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

WynikProgramu kelvaro(const QStringList& argumenty, const QString& dom)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dom);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dom + QStringLiteral("/.config"));
    env.insert(QStringLiteral("TMPDIR"), dom);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVARO_BINARY_DIR "/bin/Kelvaro"), argumenty);
    WynikProgramu w;
    EXPECT_TRUE(p.waitForFinished(120000));
    w.kod = p.exitCode();
    w.wyjscie = p.readAllStandardOutput();
    w.bledy = p.readAllStandardError();
    return w;
}

void kopiujFolder(const QString& z, const QString& do_)
{
    QDirIterator it(z, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString cel = do_ + u'/' + QDir(z).relativeFilePath(p);
        QDir().mkpath(QFileInfo(cel).absolutePath());
        ASSERT_TRUE(QFile::copy(p, cel));
    }
}

} // namespace

TEST(KomendaEksportu, PrzykladowyPlanZeZdjeciemINagraniem)
{
    FolderEksportu f;
    QTemporaryDir dom;
    kopiujFolder(QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec"), f.sciezka({}));
    const QString pdf = f.sciezka(QStringLiteral("Rzut parteru.pdf"));
    PlanDokument p = wczytajPlan(pdf);
    ASSERT_GE(p.notes.size(), 2);
    ASSERT_FALSE(p.strokes.isEmpty());
    ASSERT_FALSE(p.pomieszczenia.isEmpty());
    p.notes[0].photo = QStringLiteral("20250301_120000.jpg");
    p.notes[1].audio = QStringLiteral("20250301_120100.wav");
    p.notes[1].audioMs = 3200;
    OpcjeZapisuPlanu o;
    savePlanJson(pdf, p.notes, p.strokes, p.licznikNotatek, p.licznikRysunkow, p.kodOstatni, p.kody, p.pomieszczenia,
                 p.licznikPomieszczen, o);
    f.zdjecie(QStringLiteral("20250301_120000.jpg"), 640, 480, QColor(200, 30, 30));
    f.zapisz(QStringLiteral("zalaczniki/20250301_120100.wav"), QByteArray(4000, 'w'));
    auto przed = f.sumy();

    const QString wyjscie = dom.path() + QStringLiteral("/wyniki");
    const WynikProgramu w = kelvaro({QStringLiteral("export"), pdf, QStringLiteral("--attachments"), QStringLiteral("--zip"),
                                     QStringLiteral("--out"), wyjscie},
                                    dom.path());
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const QStringList sciezki = QString::fromUtf8(w.wyjscie).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(sciezki.size(), 3) << w.wyjscie.toStdString();
    EXPECT_EQ(sciezki[0], wyjscie + QStringLiteral("/Rzut parteru.pdf"));
    EXPECT_TRUE(sciezki[1].startsWith(wyjscie + QStringLiteral("/Rzut parteru_zalaczniki_"))) << sciezki[1].toStdString();
    EXPECT_EQ(sciezki[2], wyjscie + QStringLiteral("/Rzut parteru.zip"));

    for (const QString& s : sciezki.mid(0, 2))
        EXPECT_EQ(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), s}).kod, 0) << s.toStdString();
    const QString tekst = tekstZPdf(sciezki[0]);
    for (const char* s : {"0.04 Sala konferencyjna", "Ściana okienna 0.02", "OOG_001", "OAW_001"})
        EXPECT_TRUE(tekst.contains(QString::fromUtf8(s))) << s;
    const QImage strona = stronaPoppler(sciezki[0], 1);
    ASSERT_FALSE(strona.isNull());

    const WynikProgramu lista = uruchom(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), sciezki[1]});
    const QString osadzone = QString::fromUtf8(lista.wyjscie);
    for (const char* s : {"20250301_120000.jpg", "20250301_120100.wav", "Rzut parteru.xlsx"})
        EXPECT_TRUE(osadzone.contains(QString::fromUtf8(s))) << s << osadzone.toStdString();

    EXPECT_EQ(uruchom(QStringLiteral("unzip"), {QStringLiteral("-tq"), sciezki[2]}).kod, 0);
    const QStringList wpisy =
        QString::fromUtf8(uruchom(QStringLiteral("unzip"), {QStringLiteral("-Z1"), sciezki[2]}).wyjscie).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(wpisy.value(0), QStringLiteral("Rzut parteru.pdf"));
    for (const char* s : {"20250301_120000.jpg", "20250301_120100.wav", "Rzut parteru.xlsx", "Rzut parteru.json"})
        EXPECT_TRUE(wpisy.contains(QString::fromUtf8(s))) << s;

    // The commit writes the workbook; everything else of the plan stays byte for byte.
    auto po = f.sumy();
    po.remove(QStringLiteral("zalaczniki/Rzut parteru.xlsx"));
    EXPECT_EQ(przed, po);

    // Never over the plan itself.
    const WynikProgramu nadpis = kelvaro({QStringLiteral("export"), pdf, QStringLiteral("--out"), f.sciezka({})}, dom.path());
    EXPECT_EQ(nadpis.kod, 1);
    EXPECT_TRUE(QString::fromUtf8(nadpis.bledy).contains(QStringLiteral("plan zostałby nadpisany")));
    po = f.sumy();
    po.remove(QStringLiteral("zalaczniki/Rzut parteru.xlsx"));
    EXPECT_EQ(przed, po);
}
