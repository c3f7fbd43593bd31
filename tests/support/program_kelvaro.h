#pragma once
// The program run as a real child process, as a script runs its headless commands.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct WynikKelvaro {
    int kod = -1;
    QString wyjscie;
    QString bledy;
};

inline WynikKelvaro kelvaro(const QStringList& argumenty)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVARO_BINARY_DIR "/bin/Kelvaro"), argumenty);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
