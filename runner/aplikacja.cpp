/*
 * Builds the application object, which loads Qt's Polish translations at start and wraps every
 * event delivery in a try block. An exception thrown by a handler is described by its type name
 * and handed to engine::reportUncaught instead of escaping the event loop. opisWyjatku turns a
 * type_info into a readable, demangled name where the ABI header is available.
 */
#include "runner/aplikacja.h"

#include "engine/uncaught.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace runner {

AplikacjaKelvaro::AplikacjaKelvaro(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt's own dialogs and buttons speak Polish like the rest of the program; without the
    // system's translations they stay in English.
    auto* qt = new QTranslator(this);
    // The translator is parented to the application, so a loaded one lives as long as the
    // application does; after a failed load it is deleted at once.
    if (qt->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
    else
        delete qt;
}

QString opisWyjatku(const std::type_info* typ)
{
    if (!typ)
        return QStringLiteral("nieznany typ w obsłudze zdarzenia");
    QString nazwa = QString::fromLatin1(typ->name());
#if __has_include(<cxxabi.h>)
    int status = 0;
    // __cxa_demangle allocates the readable name with malloc, hence std::free; on a nonzero status
    // the mangled name from name() is kept.
    if (char* czytelna = abi::__cxa_demangle(typ->name(), nullptr, nullptr, &status)) {
        if (status == 0)
            nazwa = QString::fromLatin1(czytelna);
        std::free(czytelna);
    }
#endif
    return nazwa + QStringLiteral(" w obsłudze zdarzenia");
}

bool AplikacjaKelvaro::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        engine::reportUncaught(opisWyjatku(&typeid(e)), QString::fromUtf8(e.what()));
    } catch (...) {
        engine::reportUncaught(opisWyjatku(nullptr), QString());
    }
    // After a caught exception the event counts as not handled.
    return false;
}

} // namespace runner
