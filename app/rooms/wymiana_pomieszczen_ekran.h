#pragma once
// The plan screen's rooms exchange: "Zapisz pomieszczenia (JSON)" and "Wczytaj pomieszczenia
// (JSON)" with their choosers, the import question, the tap guard and the messages.

#include "app/rooms/pomieszczenia_plik.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;
class TapGuard;

class WymianaPomieszczen : public QObject {
    Q_OBJECT
public:
    // What the screen gives: its widget (dialogs, messages), the plan's document and how a
    // take-over becomes one change of the plan.
    struct Plan {
        std::function<const PlanDokument*()> dokument;
        std::function<QString()> pdfPath;
        std::function<int()> liczbaStron;  // 0 while the PDF is not loaded
        std::function<void(ZestawZmian)> dopisz;
    };
    WymianaPomieszczen(QWidget* ekran, TapGuard& tapGuard, Plan plan, QObject* rodzic = nullptr);

    // Replaceable choosers (tests): a folder for the save (none: cancelled), a file to read.
    std::function<std::optional<QString>(const QString& tytul)> wybierzFolder;
    std::function<std::optional<QString>(const QString& tytul)> wybierzPlik;
    // Replaceable question before a take-over (tests).
    std::function<bool(const QString& nazwaPliku, const PlikPomieszczen&, const PodgladImportu&)> potwierdz;

    void pomieszczeniaEksport();
    void pomieszczeniaImport();

private:
    void pokaz(const QString& tekst);
    QPointer<QWidget> ekran_;
    TapGuard& tapGuard_;
    Plan plan_;
};
