#pragma once
// One Qt application per test program, with preferences and local data redirected into a
// temporary folder so that no test touches the user's own.

#include "app/model/json_dom.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

inline QTemporaryDir& katalogTestowy()
{
    static QTemporaryDir dir;
    return dir;
}

inline void przygotujAplikacje()
{
    if (QCoreApplication::instance())
        return;
    const QString baza = katalogTestowy().path();
    qputenv("LOCALAPPDATA", (baza + QStringLiteral("/local")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (baza + QStringLiteral("/config")).toUtf8());
    qputenv("HOME", (baza + QStringLiteral("/home")).toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, baza + QStringLiteral("/config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, baza + QStringLiteral("/config"));
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char nazwa[] = "kelvaro-test";
    static char* argv[] = {nazwa, nullptr};
    new QApplication(argc, argv);
}

// As a fixture's first member: the application exists before any other member (a server, an
// engine) needs its event loop.
struct AplikacjaTestowa {
    AplikacjaTestowa() { przygotujAplikacje(); }
};

// Fresh preferences for one test.
inline void wyczyscPreferencje()
{
    przygotujAplikacje();
    QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro")).clear();
}

// One field of a lock file as it stands; null when the file or the field is missing or unreadable.
inline Json poleBlokady(const QString& plik, const char* klucz)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray t = f.readAll();
    try {
        const Json j = parseJson(std::string_view(t.constData(), static_cast<size_t>(t.size())));
        if (const Json* v = j.find(klucz))
            return *v;
    } catch (const BladJson&) {
    }
    return {};
}
