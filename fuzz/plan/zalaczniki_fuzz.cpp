// Attachment names stored in a plan and links inside its PDF: whatever the text, a path is only
// ever given for a file inside the plan's folder, and a name passed as safe has no separator,
// drive or stream in it.
#include "app/plan/plan_pliki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Builds a plan folder with an attachments subfolder, a sibling folder, a few empty files, and a
// file outside the plan that is linked into the attachments folder.
struct Folder {
    QTemporaryDir dir;
    QString plan, zal;
    Folder()
    {
        plan = dir.path() + QStringLiteral("/projekt");
        zal = plan + QStringLiteral("/zalaczniki");
        QDir().mkpath(zal);
        QDir().mkpath(plan + QStringLiteral("/inne"));
        for (const char* n : {"/zalaczniki/a.jpg", "/zalaczniki/20240101_101010.jpg", "/inne/b.pdf", "/plan.pdf"}) {
            QFile f(plan + QLatin1String(n));
            (void)f.open(QIODevice::WriteOnly);
        }
        QFile s(dir.path() + QStringLiteral("/tajne.jpg"));
        (void)s.open(QIODevice::WriteOnly);
        // This symbolic link sits inside the attachments folder but points outside it, so a path
        // can look inside while its target is not.
        QFile::link(dir.path() + QStringLiteral("/tajne.jpg"), zal + QStringLiteral("/link.jpg"));
    }
    bool wewnatrz(const QString& folder, const QString& p) const
    {
        const QString f = QFileInfo(folder).canonicalFilePath();
        const QString c = QFileInfo(p).canonicalFilePath();
        // Canonical paths resolve links. The trailing slash stops a sibling such as projekt2 from
        // matching projekt. A missing file has an empty canonical path and counts as outside.
        return !f.isEmpty() && !c.isEmpty() && c.startsWith(f + u'/');
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    // Static, so the folder is built once and kept for every input.
    static Folder f;
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(dane), static_cast<qsizetype>(rozmiar));
    if (nazwaZalacznikaBezpieczna(t)) {
        for (const QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u':'), QChar(0)})
            if (t.contains(c))
                __builtin_trap();
        if (t == u"." || t == u"..")
            __builtin_trap();
    }
    if (const auto s = sciezkaZalacznika(f.zal, t)) {
        // A returned path must name a direct child of the attachments folder and may come only
        // from a name judged safe.
        if (!nazwaZalacznikaBezpieczna(t) || QFileInfo(*s).absolutePath() != QFileInfo(f.zal).absoluteFilePath())
            __builtin_trap();
        if (QFileInfo(*s).exists() && !f.wewnatrz(f.zal, *s))
            __builtin_trap();
    }
    if (const auto p = plikZalacznika(f.zal, t))
        if (!f.wewnatrz(f.zal, *p) || !QFileInfo(*p).isFile())
            __builtin_trap();
    if (const auto l = rozwiazZalacznikPlanu(t, f.plan, f.zal))
        if (!f.wewnatrz(f.plan, *l) || !QFileInfo(*l).isFile())
            __builtin_trap();
    (void)zalacznikUri(t);
    return 0;
}
