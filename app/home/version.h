#pragma once
// The program's version and platform name: the one source for the log, the labels and the
// update check.

#include <QString>

inline QString wersjaProgramu() { return QStringLiteral("2026.11.031"); }

inline QString nazwaPlatformy()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

// The version to show: the platform's when it reports one (this platform reports none), else
// the build constant.
QString wersjaDoPokazania();

// Text of the disabled version entry in the plan list's menu.
QString wersjaMenuTekst(const QString& wersja);
