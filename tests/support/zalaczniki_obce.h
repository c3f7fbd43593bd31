#pragma once
// A plan folder whose notes name files outside their attachments folder: the outside file lies
// two levels above "zalaczniki" ("../../outside_secret.jpg"), a link inside the folder leads to it,
// and a pipe inside the folder waits for a writer that never comes. Every reader of stored names
// must treat each of these names as a missing file.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

class ZalacznikiObce {
public:
    // `tresc`: the bytes of the outside file and of the files a test puts in (a picture where
    // the test decodes one).
    explicit ZalacznikiObce(const QByteArray& tresc = "outside")
    {
        EXPECT_TRUE(dir_.isValid());
        QDir().mkpath(zalaczniki());
        QFile f(obcy());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tresc);
        f.close();
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(czasObcego(), QFileDevice::FileModificationTime));
        f.close();
        EXPECT_TRUE(QFile::link(obcy(), zalaczniki() + QStringLiteral("/link.jpg")));
        EXPECT_EQ(::mkfifo(QFile::encodeName(zalaczniki() + QStringLiteral("/potok.jpg")).constData(), 0600), 0);
        QDir().mkpath(zalaczniki() + QStringLiteral("/folder.jpg"));
    }

    // root/outside_secret.jpg, root/a/projekt/plan.pdf, root/a/projekt/zalaczniki/
    QString projekt() const { return dir_.path() + QStringLiteral("/a/projekt"); }
    QString pdf() const { return projekt() + QStringLiteral("/plan.pdf"); }
    QString zalaczniki() const { return projekt() + QStringLiteral("/zalaczniki"); }
    QString obcy() const { return dir_.path() + QStringLiteral("/outside_secret.jpg"); }
    static QDateTime czasObcego() { return QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)); }

    // Names a crafted plan may store, each one outside the folder or no regular file.
    QStringList nazwy() const
    {
        return {QStringLiteral("../../outside_secret.jpg"),
                QStringLiteral("..\\..\\outside_secret.jpg"),
                obcy(),
                QStringLiteral("C:\\outside_secret.jpg"),
                QStringLiteral("C:outside_secret.jpg"),
                QStringLiteral("\\\\srv\\share\\outside_secret.jpg"),
                QStringLiteral("\\\\?\\C:\\outside_secret.jpg"),
                QStringLiteral("CON"),
                QStringLiteral("nul.jpg"),
                QStringLiteral("link.jpg"),
                QStringLiteral("potok.jpg"),
                QStringLiteral("folder.jpg")};
    }

private:
    QTemporaryDir dir_;
};
