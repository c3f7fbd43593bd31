#pragma once
// The cloud send of a plan opened from a cloud folder: the plan PDF unchanged, then into
// "zalaczniki/" beside it the notes workbook, the plan JSON (its checksum becomes the plan's
// cloud marker), the photos and voice notes, and the attachments PDF. One upload at a time,
// each through the cloud folder client's export with a limit of 180 s.

#include "app/export/pdf_zalaczniki.h"
#include "app/plan/saf.h"
#include "app/model/rekordy.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class WysylkaDoChmury : public QObject {
    Q_OBJECT
public:
    struct Dane {
        QString tree;            // the cloud folder
        QString nazwaWChmurze;   // the plan's relative path in it (the file name when unknown)
        QString pdfPath;         // the local plan
        QList<Note> notes;
    };
    // Builds the attachments PDF for the send (the annotated copy under the cloud name's file
    // name, then the build); runs away from the UI thread when the caller wants.
    using BudowaPdf = std::function<void(std::function<void(WynikPdfZalaczniki)> gotowe)>;

    WysylkaDoChmury(SafKlient& klient, Dane dane, BudowaPdf budowa, int limitMs = 180000, QObject* parent = nullptr);

    // Runs the send; `gotowe` gets the closing message once.
    void start(std::function<void(const QString& komunikat)> gotowe);

private:
    void wyslij(const QString& rel, const QString& lokalny, std::function<void(std::optional<QString> blad)> dalej);
    void nastepnyPlik();
    void pdfZalacznikow();
    void koniec(const QString& komunikat);

    SafKlient& klient_;
    Dane d_;
    BudowaPdf budowa_;
    int limitMs_;
    QString prefiks_;
    std::deque<QString> pliki_;
    bool saPliki_ = false;
    int wyslanych_ = 0;
    bool pdfWyslany_ = false;
    std::function<void(const QString&)> gotowe_;
    std::shared_ptr<bool> zyje_ = std::make_shared<bool>(true);
};
