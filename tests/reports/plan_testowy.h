#pragma once
// A plan folder made from the fixtures: the PDF, its plan JSON and the project data.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

struct PlanTestowy {
    QTemporaryDir dir;
    QString pdf;
    // `nazwa` is the PDF's file name; the fixture JSON goes where the plan's JSON belongs.
    explicit PlanTestowy(const QString& nazwa = QStringLiteral("Parter ąę.pdf"), bool zUstawieniami = true);
    static QByteArray fixture(const QString& nazwa);
};
