#pragma once
// The plan's notes workbook: "Notatki", "Pomieszczenia", "Grupy" and the lighting protocols,
// rewritten beside the plan on every commit.

#include "app/home/ustawienia_projektu.h"
#include "app/model/pomieszczenie.h"
#include "app/model/rekordy.h"
#include "app/reports/xlsx_arkusz.h"
#include "app/reports/xlsx_outline.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct DaneSkoroszytu {
    QString pdfPath;
    QList<Note> notes;
    std::optional<UstawieniaProjektu> ustawienia;
    QList<Pomieszczenie> pomieszczenia;
    std::optional<double> skalaPtNaMetr;
    // Modification time (ms) of an attachment by file name; none when the file is absent.
    std::function<std::optional<int64_t>(const QString&)> czasZalacznika;
};

struct ZbudowanySkoroszyt {
    Skoroszyt skoroszyt;
    GrupyWierszy grupy;
};

// The workbook in memory, every sheet filled and fitted.
ZbudowanySkoroszyt zbudujSkoroszytNotatek(const DaneSkoroszytu& dane);

// Modification times of the plan's attachments, read from its attachments folder when asked.
std::function<std::optional<int64_t>(const QString&)> czasyZalacznikow(const QString& pdfPath);
// Builds the workbook of `dane` and writes it (`notesXlsx` of its plan) through a temporary
// file renamed into place; returns its path. Throws std::runtime_error with the reason.
QString zapiszSkoroszytDanych(const DaneSkoroszytu& dane);
// Writes the workbook (`notesXlsx`) through a temporary file renamed into place and returns
// its path; throws std::runtime_error with the reason.
QString writePdfXlsx(const QString& pdfPath, const QList<Note>& notes,
                     const std::optional<UstawieniaProjektu>& ustawienia,
                     const QList<Pomieszczenie>& pomieszczenia);

// Local "YYYY-MM-DD hh:mm:ss" of a time in ms.
QString fmt(int64_t ms);
// The value of a code entry as a number when it is a plain number with an optional unit.
std::optional<double> liczbaWpisu(const QString& wartosc);
