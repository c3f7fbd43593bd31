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
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<QProcess> zacznijKelvaro(const QStringList& argumenty, const QString& dom)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dom);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dom + QStringLiteral("/.config"));
    env.insert(QStringLiteral("TMPDIR"), dom);
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(KELVARO_BINARY_DIR "/bin/Kelvaro"), argumenty);
    return p;
}

WynikProgramu zakonczony(QProcess& p)
{
    WynikProgramu w;
    EXPECT_TRUE(p.waitForFinished(180000));
    w.kod = p.exitCode();
    w.wyjscie = p.readAllStandardOutput();
    w.bledy = p.readAllStandardError();
    return w;
}

WynikProgramu kelvaro(const QStringList& argumenty, const QString& dom)
{
    return zakonczony(*zacznijKelvaro(argumenty, dom));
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

// The sample plan in `f` with a photo and a recording of `bajtyNagrania` bytes linked from notes.
QString przykladowyPlan(const FolderEksportu& f, qsizetype bajtyNagrania)
{
    kopiujFolder(QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec"), f.sciezka({}));
    const QString pdf = f.sciezka(QStringLiteral("Rzut parteru.pdf"));
    PlanDokument p = wczytajPlan(pdf);
    p.notes[0].photo = QStringLiteral("20250301_120000.jpg");
    p.notes[1].audio = QStringLiteral("20250301_120100.wav");
    p.notes[1].audioMs = 3200;
    OpcjeZapisuPlanu o;
    savePlanJson(pdf, p.notes, p.strokes, p.licznikNotatek, p.licznikRysunkow, p.kodOstatni, p.kody, p.pomieszczenia,
                 p.licznikPomieszczen, o);
    f.zdjecie(QStringLiteral("20250301_120000.jpg"), 640, 480, QColor(200, 30, 30));
    // Noise, so nothing on the way shrinks it.
    QByteArray nagranie(bajtyNagrania, Qt::Uninitialized);
    QRandomGenerator los(7);
    los.fillRange(reinterpret_cast<quint32*>(nagranie.data()), nagranie.size() / 4);
    f.zapisz(QStringLiteral("zalaczniki/20250301_120100.wav"), nagranie);
    return pdf;
}

// Every file under a final name in `folder` is whole: PDFs pass qpdf's check, ZIPs unzip's test.
// Returns the final names; anything else there must be a writer's temporary file.
QStringList wszystkieCale(const QString& folder)
{
    QStringList koncowe;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString n = fi.fileName();
        if (n.endsWith(QLatin1String(".pdf"))) {
            const WynikProgramu c = uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), fi.filePath()});
            EXPECT_EQ(c.kod, 0) << n.toStdString() << c.wyjscie.toStdString();
            koncowe << n;
        } else if (n.endsWith(QLatin1String(".zip"))) {
            EXPECT_EQ(uruchom(QStringLiteral("unzip"), {QStringLiteral("-tq"), fi.filePath()}).kod, 0) << n.toStdString();
            koncowe << n;
        } else {
            // ZapisAtomowy's "name.<hex>.tmp" (libzip writes in a scratch folder of its own).
            static const QRegularExpression tymczasowy(QStringLiteral("^Rzut parteru.*\\.pdf\\.[0-9a-f]{16}\\.tmp$"));
            EXPECT_TRUE(tymczasowy.match(n).hasMatch()) << n.toStdString();
        }
    }
    return koncowe;
}

// libzip's temporary archive ("name.zip.XXXXXX") in a ZIP's scratch folder under `folder`, when
// one is being written there.
QString tymczasowyZip(const QString& folder)
{
    static const QRegularExpression wz(QStringLiteral("\\.zip\\.\\w{6}$"));
    for (const QFileInfo& d : QDir(folder).entryInfoList({QStringLiteral(".kelvaro-zip-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        for (const QString& n : QDir(d.filePath()).entryList(QDir::Files | QDir::Hidden))
            if (wz.match(n).hasMatch())
                return d.filePath() + u'/' + n;
    return {};
}

// Everything directly under `folder`, files and folders, hidden ones too.
QStringList wszystkoW(const QString& folder)
{
    QStringList l = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

} // namespace

TEST(KomendaEksportu, DwaEksportyNaraz)
{
    FolderEksportu f;
    QTemporaryDir dom;
    const QString pdf = przykladowyPlan(f, 2 << 20);
    const QString wyjscie = dom.path() + QStringLiteral("/wyniki");
    const QStringList argumenty{QStringLiteral("export"), pdf, QStringLiteral("--attachments"), QStringLiteral("--zip"),
                                QStringLiteral("--out"), wyjscie};
    auto a = zacznijKelvaro(argumenty, dom.path());
    auto b = zacznijKelvaro(argumenty, dom.path());
    const WynikProgramu wa = zakonczony(*a);
    const WynikProgramu wb = zakonczony(*b);
    ASSERT_EQ(wa.kod, 0) << wa.bledy.toStdString();
    ASSERT_EQ(wb.kod, 0) << wb.bledy.toStdString();
    for (const WynikProgramu* w : {&wa, &wb})
        for (const QString& s : QString::fromUtf8(w->wyjscie).split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(QFileInfo(s).isFile()) << s.toStdString();
    // Only finished files under their final names: nothing half-written, no temporary file left.
    const QStringList koncowe = wszystkieCale(wyjscie);
    EXPECT_EQ(koncowe.size(), QDir(wyjscie).entryList(QDir::Files | QDir::Hidden).size());
    EXPECT_TRUE(koncowe.contains(QStringLiteral("Rzut parteru.pdf")));
    EXPECT_TRUE(koncowe.contains(QStringLiteral("Rzut parteru.zip")));
    const QStringList lista = QString::fromUtf8(uruchom(QStringLiteral("unzip"), {QStringLiteral("-Z1"), wyjscie + QStringLiteral("/Rzut parteru.zip")}).wyjscie)
                                  .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lista.contains(QStringLiteral("20250301_120100.wav")));
    // Each export's scratch folder went with it; the plan's folder holds no temporary file either.
    EXPECT_TRUE(QDir(dom.path()).entryList({QStringLiteral("kelvaro-eksport-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    QDirIterator it(f.sciezka({}), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        EXPECT_FALSE(p.endsWith(QLatin1String(".tmp"))) << p.toStdString();
    }
}

TEST(KomendaEksportu, ZabityWTrakcieZapisuNieZostawiaUcietychPlikow)
{
    FolderEksportu f;
    QTemporaryDir dom;
    // Big enough that the attachments PDF and the ZIP take a while to write.
    const QString pdf = przykladowyPlan(f, 48 << 20);
    auto przed = f.sumy();
    const QString wyjscie = dom.path() + QStringLiteral("/wyniki");
    int wTrakcie = 0;
    for (int proba = 0; proba < 2; ++proba) {
        auto p = zacznijKelvaro({QStringLiteral("export"), pdf, QStringLiteral("--attachments"), QStringLiteral("--zip"),
                                 QStringLiteral("--out"), wyjscie},
                                dom.path());
        ASSERT_TRUE(p->waitForStarted());
        // Killed the moment a temporary file shows in the output folder: the first one the first
        // time (the annotated PDF), a later one the second time.
        const QRegularExpression tymczasowy(proba == 0 ? QStringLiteral("\\.tmp$") : QStringLiteral("_zalaczniki_.*\\.tmp$"));
        bool zabity = false;
        while (!zabity && p->state() != QProcess::NotRunning) {
            for (const QString& n : QDir(wyjscie).entryList(QDir::Files | QDir::Hidden))
                if (tymczasowy.match(n).hasMatch()) {
                    p->kill();
                    zabity = true;
                    break;
                }
            if (!zabity && proba == 1 && !tymczasowyZip(wyjscie).isEmpty()) {
                p->kill();
                zabity = true;
            }
            p->waitForFinished(2);
        }
        p->waitForFinished(30000);
        wTrakcie += zabity ? 1 : 0;
        wszystkieCale(wyjscie);
    }
    EXPECT_GE(wTrakcie, 1) << "no export was caught mid-write";
    // The plan's own files stay as they were (the workbook is the commit's; a killed one may leave
    // its temporary file, which the next opening removes).
    auto po = f.sumy();
    for (const QString& k : po.keys())
        if (k == QLatin1String("zalaczniki/Rzut parteru.xlsx") || k.endsWith(QLatin1String(".tmp")))
            po.remove(k);
    przed.remove(QStringLiteral("zalaczniki/Rzut parteru.xlsx"));
    EXPECT_EQ(przed, po);
}

TEST(KomendaEksportu, PozostawioneZabitegoZipuZnikajaPrzyNastepnymEksporcie)
{
    FolderEksportu f;
    QTemporaryDir dom;
    // A recording that takes the ZIP a while to deflate.
    const QString pdf = przykladowyPlan(f, 48 << 20);
    const QString wyjscie = dom.path() + QStringLiteral("/wyniki");
    const QStringList argumenty{QStringLiteral("export"), pdf, QStringLiteral("--zip"), QStringLiteral("--out"), wyjscie};
    auto p = zacznijKelvaro(argumenty, dom.path());
    ASSERT_TRUE(p->waitForStarted());
    QString zostawiony;
    while (zostawiony.isEmpty() && p->state() != QProcess::NotRunning) {
        zostawiony = tymczasowyZip(wyjscie);
        if (zostawiony.isEmpty())
            p->waitForFinished(2);
    }
    ASSERT_FALSE(zostawiony.isEmpty()) << "the export ended before its archive was caught being written";
    p->kill();  // SIGKILL: nothing of the program runs after it
    ASSERT_TRUE(p->waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(zostawiony));
    EXPECT_FALSE(QFileInfo::exists(wyjscie + QStringLiteral("/Rzut parteru.zip")));
    const QString scratch = QFileInfo(zostawiony).absolutePath();

    // A second export while the leftover is still fresh keeps it (it could be a live writer's
    // that has not marked it yet); once it is older than a minute the next export removes it.
    const WynikProgramu swiezy = kelvaro(argumenty, dom.path());
    ASSERT_EQ(swiezy.kod, 0) << swiezy.bledy.toStdString();
    EXPECT_TRUE(QFileInfo::exists(zostawiony));
    std::filesystem::last_write_time(QFile::encodeName(scratch).toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    const WynikProgramu w = kelvaro(argumenty, dom.path());
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_EQ(wszystkoW(wyjscie), (QStringList{QStringLiteral("Rzut parteru.pdf"), QStringLiteral("Rzut parteru.zip")}));
    EXPECT_EQ(uruchom(QStringLiteral("unzip"), {QStringLiteral("-tq"), wyjscie + QStringLiteral("/Rzut parteru.zip")}).kod, 0);
}

TEST(KomendaEksportu, PrzykladowyPlanZeZdjeciemINagraniem)
{
    FolderEksportu f;
    QTemporaryDir dom;
    const QString pdf = przykladowyPlan(f, 4000);
    const PlanDokument p = wczytajPlan(pdf);
    ASSERT_GE(p.notes.size(), 2);
    ASSERT_FALSE(p.strokes.isEmpty());
    ASSERT_FALSE(p.pomieszczenia.isEmpty());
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

    // Both PDFs open clean in every reader: no error, no warning, no repair on the way.
    for (const QString& s : sciezki.mid(0, 2)) {
        EXPECT_EQ(uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), s}).kod, 0) << s.toStdString();
        EXPECT_EQ(uwagiCzytnikow(s), QStringList()) << s.toStdString();
    }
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
