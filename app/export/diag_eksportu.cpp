/*
 * Writes each diagnostic line as UTF-8 with a newline, flushed at once, to the stream last set, or
 * to standard output.
 */
#include "app/export/diag_eksportu.h"

#include <atomic>

namespace {
std::atomic<std::FILE*> g_wyjscie{nullptr};
}

void diagEksportu(const QString& linia)
{
    std::FILE* f = g_wyjscie.load();
    if (!f)
        f = stdout;
    const QByteArray b = (linia + u'\n').toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), f);
    std::fflush(f);
}

void ustawWyjscieDiagnostyki(std::FILE* wyjscie)
{
    g_wyjscie.store(wyjscie);
}
