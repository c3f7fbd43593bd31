#pragma once
// A plan folder in a temporary directory for the plan tests.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class FolderPlanu {
public:
    FolderPlanu() { EXPECT_TRUE(dir_.isValid()); }
    QString sciezka(const QString& wzgledna) const { return dir_.path() + u'/' + wzgledna; }
    QString pdf() const { return sciezka(QStringLiteral("plan.pdf")); }
    QString json() const { return sciezka(QStringLiteral("zalaczniki/plan.json")); }

    void zapisz(const QString& wzgledna, const QByteArray& tresc) const
    {
        const QString p = sciezka(wzgledna);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(tresc);
    }
    QByteArray czytaj(const QString& wzgledna) const
    {
        QFile f(sciezka(wzgledna));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    bool jest(const QString& wzgledna) const { return QFileInfo::exists(sciezka(wzgledna)); }
    // Temporary files of writers left in a folder of the plan ("" for the plan's own folder).
    QStringList tymczasowe(const QString& folder = QString()) const
    {
        return QDir(folder.isEmpty() ? dir_.path() : sciezka(folder)).entryList({QStringLiteral("*.tmp")}, QDir::Files);
    }
    void pdfPlanu(const QByteArray& tresc = "%PDF-1.4\n1 0 obj<<>>endobj\n%%EOF\n") const
    {
        zapisz(QStringLiteral("plan.pdf"), tresc);
    }

private:
    QTemporaryDir dir_;
};

// One event loop per test process, for timers and channel answers.
inline void zapewnijAplikacje()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nazwa[] = "plan_test";
    static char* argv[] = {nazwa, nullptr};
    static QCoreApplication app(argc, argv);
}
