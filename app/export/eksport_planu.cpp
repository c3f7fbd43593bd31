/*
 * Builds the export files from a plan's burn data and words the texts reported about them.
 * pdfZZalacznikami and zipPlanu each first write the annotated PDF copy into a scratch folder,
 * then pack it: into a PDF carrying the plan's attachments, or into a ZIP with the plan's files
 * and its notes JSON. Each then saves or shares the result into the target folder. The text
 * helpers turn the result structures into user-facing messages, with long name lists cut short.
 */
#include "app/export/eksport_planu.h"

#include "app/export/diag_eksportu.h"
#include "app/plan/plan_pliki.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>


namespace {

// The attachments folder is taken to be the folder that holds the plan's notes JSON.
QString folderZalacznikowPlanu(const QString& pdfPath)
{
    return QFileInfo(notesJson(pdfPath)).absolutePath();
}

// Bullets the first ile names, then adds a count of the rest: 20 names with ile 12 give 12 bullets
// plus "… i 8 więcej"; an empty list gives an empty string.
QString punkty(const QStringList& nazwy, int ile)
{
    QStringList linie;
    for (const QString& n : nazwy.mid(0, ile))
        linie << QStringLiteral("• ") + n;
    QString t = linie.join(u'\n');
    if (nazwy.size() > ile)
        t += QStringLiteral("\n… i ") + QString::number(nazwy.size() - ile) + QStringLiteral(" więcej");
    return t;
}

} // namespace

QString wypalonaKopia(const DaneWypalania& dane, PamiecZdjecPdf& pamiec, const QString& folder)
{
    // The copy keeps the plan's file name, so a plan named plan.pdf is sent as plan.pdf.
    return kopiaDoWysylki(bajtyPdfWypalonego(dane, pamiec), QFileInfo(dane.pdfPath).fileName(), folder);
}

WynikPdfZalaczniki zalacznikiPlanu(const QString& pdfPath, const QString& kopia, const QString& folderWyjscia)
{
    OpcjeZalacznikow o;
    o.folderWyjscia = folderWyjscia;
    // completeBaseName drops only the last suffix ("a.b.pdf" gives "a.b"); the callback adds the
    // workbook icon to the built PDF.
    return zbudujPdfZZalacznikami(folderZalacznikowPlanu(pdfPath), QFileInfo(pdfPath).completeBaseName(), kopia,
                                  [&pdfPath](QPDF& pdf) { dodajIkoneArkusza(pdf, pdfPath); }, o);
}

QStringList plikiZipuPlanu(const QString& pdfPath)
{
    QStringList pliki = plikiPlanu(folderZalacznikowPlanu(pdfPath), QFileInfo(pdfPath).completeBaseName(), pdfPath);
    const QString json = notesJson(pdfPath);
    // The JSON is added only if it exists and is not already listed under the same absolute path,
    // so the ZIP never holds it twice.
    if (QFileInfo(json).isFile() && !pliki.contains(QFileInfo(json).absoluteFilePath()))
        pliki << QFileInfo(json).absoluteFilePath();
    return pliki;
}

QStringList mediaWFolderze(const QString& folderZalacznikow)
{
    // The extension match is anchored at the end and ignores case: "IMG.JPG" matches, "x.jpg.txt"
    // does not.
    static const QRegularExpression wz(QStringLiteral("\\.(jpe?g|png|webp|heic|m4a|aac|3gp|mp3|wav|ogg|opus|mp4|mov|mkv|webm)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList wynik;
    // Subfolders are searched and symbolic links skipped; only bare file names are kept, so the
    // same name in two subfolders appears twice.
    QDirIterator it(folderZalacznikow, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (wz.match(it.fileName()).hasMatch())
            wynik << it.fileName();
    }
    wynik.sort();
    return wynik;
}

WynikPdfPlanu pdfZZalacznikami(const DaneWypalania& dane, PamiecZdjecPdf& pamiec, const PokazywaniePliku& pokaz,
                               const QString& folderZapisu)
{
    WynikPdfPlanu w;
    const FolderRoboczyEksportu roboczy;
    const QString kopia = wypalonaKopia(dane, pamiec, roboczy.sciezka());
    // The attachments PDF goes into a "pdf" subfolder of the same scratch folder that holds the
    // copy.
    w.budowa = zalacznikiPlanu(dane.pdfPath, kopia, roboczy.podfolder(QStringLiteral("pdf")));
    // On a failed build the result returns with its default zapis, and nothing is saved.
    if (!w.budowa.ok) {
        diagEksportu(QStringLiteral("PDF: ok=false komunikat=") + w.budowa.komunikat);
        return w;
    }
    // The folder is scanned only when the PDF took no media, because only the no-media dialog uses
    // the list.
    if (w.budowa.media().isEmpty())
        w.mediaWFolderze = mediaWFolderze(folderZalacznikowPlanu(dane.pdfPath));
    // The PDF is saved from the scratch path before the scratch folder goes away.
    w.zapis = udostepnijPdf(*w.budowa.sciezka, pokaz, folderZapisu);
    diagEksportu(QStringLiteral("PDF gotowe plikow=") + QString::number(w.budowa.plikow) + QStringLiteral(" spinaczy=") +
         QString::number(w.budowa.spinaczy) + QStringLiteral(" pominietych=") + QString::number(w.budowa.pominietych) +
         QStringLiteral(" bajtow=") + QString::number(w.budowa.bajtow) + QStringLiteral(" wysylka=") +
         (w.zapis.ok ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" sciezka=") + *w.budowa.sciezka);
    return w;
}

WynikUdostepniania zipPlanu(const DaneWypalania& dane, PamiecZdjecPdf& pamiec, const PokazywaniePliku& pokaz,
                            const QString& folderZapisu)
{
    const FolderRoboczyEksportu roboczy;
    const QString kopia = wypalonaKopia(dane, pamiec, roboczy.sciezka());
    // The archive is named after the plan's base name.
    return udostepnijZip(QFileInfo(dane.pdfPath).completeBaseName(), kopia, plikiZipuPlanu(dane.pdfPath), pokaz, folderZapisu);
}

QString tekstBrakujacychPlikow(const WynikPdfZalaczniki& w)
{
    // Gives the number of missing files, lists up to 12 of them, then the count of files that did
    // go in.
    return QStringLiteral("Plan ma odnośniki do ") + QString::number(w.brakujace.size()) +
           QStringLiteral(" plików, których nie ma już w pamięci aplikacji ani w jej kopii zapasowej — nie mogły wejść do PDF-a.\n\n") +
           punkty(w.brakujace, 12) + QStringLiteral("\n\nReszta załączników (") + QString::number(w.plikow) +
           QStringLiteral(" plików) jest w PDF-ie.");
}

// Three cases: media lying in the folder unlinked, nothing embedded at all, or only non-media
// files embedded, each listing up to 15 names.
QString tekstBezMediow(const WynikPdfZalaczniki& w, const QStringList& media)
{
    if (!media.isEmpty())
        return QStringLiteral("W folderze planu jest ") + QString::number(media.size()) +
               QStringLiteral(" zdjęć/nagrań, ale żadne nie jest podpięte do strony planu, więc nie weszły do PDF-a:\n\n") +
               punkty(media, 15);
    if (w.osadzone.isEmpty())
        return QStringLiteral("W tym planie nie ma czego osadzić: PDF wyszedł bez plików w środku.");
    return QStringLiteral("Zdjęć i nagrań nie ma, w PDF-ie jest tylko:\n\n") + punkty(w.osadzone, 15);
}

// A skipped count is added only when at least one file was skipped; a failed save still reports
// the built PDF's figures.
QString komunikatPdf(const WynikPdfZalaczniki& w, const WynikUdostepniania& zapis)
{
    QString s = QString::number(w.plikow) + QStringLiteral(" plików w środku, ") + QString::number(w.spinaczy) +
                QStringLiteral(" spinaczy, ") + w.rozmiar();
    if (w.pominietych >= 1)
        s += QStringLiteral(", pominięto ") + QString::number(w.pominietych);
    if (zapis.ok)
        return QStringLiteral("PDF z załącznikami gotowy: ") + s + QStringLiteral(" - ") + zapis.komunikat;
    return QStringLiteral("PDF gotowy (") + s + QStringLiteral("), ale nie udało się wysłać: ") + zapis.komunikat;
}

// The success text gives the file count, size and the save message; a failure gives only the save
// message.
QString komunikatZip(const WynikUdostepniania& w)
{
    if (w.ok)
        return QStringLiteral("ZIP gotowy: ") + QString::number(w.plikow) + QStringLiteral(" plików, ") + w.rozmiar() +
               QStringLiteral(" - ") + w.komunikat;
    return QStringLiteral("Nie udało się udostępnić: ") + w.komunikat;
}
