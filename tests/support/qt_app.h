#pragma once
// One QApplication per test process, created on first use (headless under offscreen).

#include <QApplication>

#include <cstdlib>

inline QApplication* ensureQtApp()
{
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return a;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "kelvaro_test";
    static char* argv[] = {arg0, nullptr};
    // Never destroyed: tearing Qt's GUI down from static destructors at exit crashes.
    static QApplication* app = new QApplication(argc, argv);
    return app;
}
