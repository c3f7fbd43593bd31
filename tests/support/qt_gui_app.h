#pragma once
// One QGuiApplication per test process for tests of logic pieces, which do not link widgets.

#include <QGuiApplication>

inline void ensureQtGuiApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char a0[] = "kelvaro_test";
    static char* argv[] = {a0, nullptr};
    // Never destroyed: tearing Qt's GUI down from static destructors at exit crashes.
    new QGuiApplication(argc, argv);
}
