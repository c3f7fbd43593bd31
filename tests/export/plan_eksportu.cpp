/*
 * Holds the test helpers for exports. FolderEksportu wraps a temporary plan tree for writing,
 * reading and checksumming files. uruchom runs an external program and collects its exit code and
 * both output streams, and the reader helpers build on it to extract text, render pages or gather
 * complaints from qpdf, poppler and mutool. Qt PDF renders pages in-process instead. The
 * pixel-share functions measure regions of those renders. Failures are reported through gtest
 * checks, so a failed check marks the test without stopping the caller.
 */
#include "plan_eksportu.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

FolderEksportu::FolderEksportu()
{
    // The attachments subfolder is created at once, so tests can open files there directly without
    // making it first.
    EXPECT_TRUE(dir_.isValid());
    QDir().mkpath(zalaczniki());
}

void FolderEksportu::zapisz(const QString& wzgledna, const QByteArray& tresc) const
{
    const QString p = sciezka(wzgledna);
    // Parent folders are made first so nested paths such as "plany/stare/wPlanie.jpg" can be
    // written. Truncate lets a test rewrite a file such as plan.json.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // A failed open returns from this helper only; the caller carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(tresc);
}

QByteArray FolderEksportu::czytaj(const QString& wzgledna) const
{
    QFile f(sciezka(wzgledna));
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void FolderEksportu::zdjecie(const QString& nazwa, int szer, int wys, QColor kolor) const
{
    QImage obraz(szer, wys, QImage::Format_RGB32);
    obraz.fill(kolor);
    ASSERT_TRUE(obraz.save(zalaczniki() + u'/' + nazwa, "JPEG", 90));
}

QMap<QString, QByteArray> FolderEksportu::sumy() const
{
    QMap<QString, QByteArray> wynik;
    // Hidden files are included, so a file such as .ukryte.jpg takes part in before-and-after
    // comparisons.
    QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(&f);
        // Keys are relative paths in a sorted QMap, so two maps compare equal only for the same
        // files with the same contents.
        wynik.insert(QDir(dir_.path()).relativeFilePath(p), h.result().toHex());
    }
    return wynik;
}

WynikProgramu uruchom(const QString& program, const QStringList& argumenty, int limitMs)
{
    QProcess p;
    p.start(program, argumenty);
    WynikProgramu w;
    // If the program does not start within 10 s, for instance when it is not installed, kod stays
    // -1.
    if (!p.waitForStarted(10000))
        return w;
    p.waitForFinished(limitMs);
    // A crash also gives -1, so 0 always means a normal exit with code 0.
    w.kod = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    w.wyjscie = p.readAllStandardOutput();
    w.bledy = p.readAllStandardError();
    return w;
}

bool jestProgram(const QString& program)
{
    // Looks the program up on the PATH.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString tekstZPdf(const QString& plik)
{
    // The "-" output file sends the text to standard output, where it is collected.
    const WynikProgramu w = uruchom(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), plik,
                                                                 QStringLiteral("-")});
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    return QString::fromUtf8(w.wyjscie);
}

QStringList uwagiCzytnikow(const QString& plik)
{
    QStringList uwagi;
    // A nonzero exit code adds one line, and every non-empty line of the given text adds another,
    // each prefixed with the reader's name.
    const auto zbierz = [&uwagi](const QString& czytnik, const WynikProgramu& w, const QByteArray& tekst) {
        if (w.kod != 0)
            uwagi << czytnik + QStringLiteral(": kod wyjścia ") + QString::number(w.kod);
        for (const QString& l : QString::fromUtf8(tekst).split(u'\n', Qt::SkipEmptyParts)) {
            // The build of the tool, not the file: poppler without colour management says so
            // once per run.
            if (l.contains(QLatin1String("ICC support is not available")))
                continue;
            uwagi << czytnik + QStringLiteral(": ") + l.trimmed();
        }
    };
    const WynikProgramu qpdf = uruchom(QStringLiteral("qpdf"), {QStringLiteral("--check"), plik});
    QByteArray zQpdf;
    // qpdf prints its report on standard output, so only lines carrying warning or error markers
    // are kept from both streams.
    for (const QByteArray& l : (qpdf.wyjscie + qpdf.bledy).split('\n'))
        if (l.contains("WARNING") || l.contains("ERROR") || l.contains("error:") || l.contains("warning:"))
            zQpdf += l + '\n';
    zbierz(QStringLiteral("qpdf"), qpdf, zQpdf);
    // Rendered pages and extracted text go to a temporary folder that is deleted when the function
    // returns.
    QTemporaryDir rysunki;
    const QString tmp = rysunki.filePath(QStringLiteral("strona"));
    const QList<QPair<QString, QStringList>> poppler{
        {QStringLiteral("pdfinfo"), {plik}},
        {QStringLiteral("pdffonts"), {plik}},
        {QStringLiteral("pdfimages"), {QStringLiteral("-list"), plik}},
        {QStringLiteral("pdftotext"), {plik, tmp + QStringLiteral(".txt")}},
        {QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"), plik, tmp}},
    };
    for (const auto& [program, argumenty] : poppler) {
        const WynikProgramu w = uruchom(program, argumenty);
        // For poppler only standard error counts as complaints; standard output is their normal
        // result.
        zbierz(program, w, w.bledy);
    }
    const WynikProgramu mu = uruchom(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-r"), QStringLiteral("36"),
                                                                QStringLiteral("-o"), tmp + QStringLiteral("-mu%d.png"), plik});
    QByteArray zMupdf;
    for (const QByteArray& l : mu.bledy.split('\n'))
        if (!l.startsWith("page ") && !l.trimmed().isEmpty())
            zMupdf += l + '\n';
    zbierz(QStringLiteral("mutool"), mu, zMupdf);
    return uwagi;
}

QImage stronaPoppler(const QString& plik, int strona)
{
    const QString wyj = plik + QStringLiteral(".poppler");
    // With -f and -l set to one page and -singlefile, the image is written as wyj plus ".png",
    // with no page-number suffix, next to the input file.
    const WynikProgramu w = uruchom(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QString::number(strona),
                                     QStringLiteral("-l"), QString::number(strona), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), plik, wyj});
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    return QImage(wyj + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QImage stronaMupdf(const QString& plik, int strona)
{
    const QString wyj = plik + QStringLiteral(".mupdf.png");
    // mutool takes the 1-based page number after the file name.
    const WynikProgramu w = uruchom(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                                               QStringLiteral("72"), QStringLiteral("-o"), wyj, plik,
                                                               QString::number(strona)});
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    return QImage(wyj).convertToFormat(QImage::Format_RGB32);
}

QImage stronaQt(const QString& plik, int strona)
{
    QPdfDocument dok;
    dok.load(plik);
    EXPECT_EQ(dok.status(), QPdfDocument::Status::Ready);
    // QPdfDocument counts pages from 0, hence strona - 1. A size in points taken as pixels gives
    // 72 dpi.
    const QSizeF pt = dok.pagePointSize(strona - 1);
    QPdfDocumentRenderOptions opcje;
    opcje.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const QImage obraz = dok.render(strona - 1, QSize(qRound(pt.width()), qRound(pt.height())), opcje);
    // The renderer leaves the paper transparent; readers show it white.
    QImage wynik(obraz.size(), QImage::Format_RGB32);
    wynik.fill(Qt::white);
    QPainter p(&wynik);
    p.drawImage(0, 0, obraz);
    p.end();
    return wynik;
}

double udzialKoloru(const QImage& obraz, const QRect& r, QColor kolor, int tolerancja)
{
    // The region is clipped to the image, and one wholly outside it gives 0 rather than a division
    // by zero.
    const QRect w = r.intersected(obraz.rect());
    if (w.isEmpty())
        return 0;
    int trafione = 0;
    for (int y = w.top(); y <= w.bottom(); ++y)
        for (int x = w.left(); x <= w.right(); ++x) {
            const QColor c = obraz.pixelColor(x, y);
            if (std::abs(c.red() - kolor.red()) <= tolerancja && std::abs(c.green() - kolor.green()) <= tolerancja &&
                std::abs(c.blue() - kolor.blue()) <= tolerancja)
                ++trafione;
        }
    // For example, 25 matching pixels in a 10×10 region give 0.25.
    return double(trafione) / double(w.width() * w.height());
}

double udzialNiebieskich(const QImage& obraz, const QRect& r)
{
    const QRect w = r.intersected(obraz.rect());
    if (w.isEmpty())
        return 0;
    int trafione = 0;
    for (int y = w.top(); y <= w.bottom(); ++y)
        for (int x = w.left(); x <= w.right(); ++x) {
            const QColor c = obraz.pixelColor(x, y);
            // Blue must exceed both red and green by more than 50: (0,0,255) counts, while
            // (100,100,140) does not.
            if (c.blue() - c.red() > 50 && c.blue() - c.green() > 50)
                ++trafione;
        }
    return double(trafione) / double(w.width() * w.height());
}

double udzialCiemnych(const QImage& obraz, const QRect& r)
{
    const QRect w = r.intersected(obraz.rect());
    if (w.isEmpty())
        return 0;
    int ciemne = 0;
    for (int y = w.top(); y <= w.bottom(); ++y)
        for (int x = w.left(); x <= w.right(); ++x)
            if (qGray(obraz.pixel(x, y)) < 110)
                ++ciemne;
    return double(ciemne) / double(w.width() * w.height());
}
