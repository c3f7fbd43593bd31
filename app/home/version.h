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
