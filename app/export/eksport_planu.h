#pragma once
// The three hand-over flows without a screen: the pieces the plan screen's buttons and the
// `Kelvaro export` command both run after the plan's commit, and the texts they report.

#include "app/export/pdf_wypalony.h"
#include "app/export/pdf_zalaczniki.h"
#include "app/export/udostepnij.h"

#include <QString>
#include <QStringList>

// The annotated PDF written as the copy for sending, under the plan's file name, in `folder`.
QString wypalonaKopia(const DaneWypalania& dane, PamiecZdjecPdf& pamiec, const QString& folder);
// The attachments PDF built from that copy, with the workbook icon, in `folderWyjscia`.
WynikPdfZalaczniki zalacznikiPlanu(const QString& pdfPath, const QString& kopia, const QString& folderWyjscia);
// The files the ZIP takes beside the annotated PDF: the plan's files, then its JSON.
QStringList plikiZipuPlanu(const QString& pdfPath);

// The outcome of the attachments-PDF flow up to the dialogs and the final message. Each flow
// builds in a scratch folder of its own, removed when it returns; only the saved file stays.
struct WynikPdfPlanu {
    WynikPdfZalaczniki budowa;  // its path is gone when the flow returns
    WynikUdostepniania zapis;
    // Media files of the attachments folder when none went in (for the "no media" dialog).
    QStringList mediaWFolderze;
};
WynikPdfPlanu pdfZZalacznikami(const DaneWypalania& dane, PamiecZdjecPdf& pamiec, const PokazywaniePliku& pokaz,
                               const QString& folderZapisu = {});
WynikUdostepniania zipPlanu(const DaneWypalania& dane, PamiecZdjecPdf& pamiec, const PokazywaniePliku& pokaz,
                            const QString& folderZapisu = {});

// Texts of the flows.
QString tekstBrakujacychPlikow(const WynikPdfZalaczniki& w);
QString tekstBezMediow(const WynikPdfZalaczniki& w, const QStringList& mediaWFolderze);
QString komunikatPdf(const WynikPdfZalaczniki& w, const WynikUdostepniania& zapis);
QString komunikatZip(const WynikUdostepniania& w);
// Every photo, recording and video under the attachments folder, sorted.
QStringList mediaWFolderze(const QString& folderZalacznikow);
