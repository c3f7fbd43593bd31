// File and folder chooser: "getDirectoryPath" → folder or null, "openFiles" → list of files.
#include "runner/wtyczki/wtyczki.h"

#include "engine/channels.h"

#include <QFileDialog>
#include <QPointer>

namespace runner {
namespace {

// Reads one string field from the argument map. A missing key gives an empty QString, so the
// dialogs get no caption or no starting folder.
QString tekst(const engine::Value& args, const char* klucz)
{
    const engine::Value* v = args.find(QString::fromLatin1(klucz));
    return v ? v->toString() : QString();
}

// "PDF (*.pdf)" from ["pdf"]; only letters and digits make it into a pattern.
QString filtr(const engine::Value& args)
{
    // Without an "extensions" list, no filter is passed and the dialog lists all files.
    const engine::Value* lista = args.find(QStringLiteral("extensions"));
    if (!lista || !lista->is<engine::ValueList>())
        return {};
    QStringList wzorce;
    for (const engine::Value& e : lista->as<engine::ValueList>()) {
        QString rozszerzenie = e.toString();
        // Stripping everything but letters and digits makes ".pdf", "*.pdf" and "pdf" all become
        // "pdf". An entry such as "tar.gz" becomes "targz".
        rozszerzenie.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
        if (!rozszerzenie.isEmpty())
            wzorce << QStringLiteral("*.") + rozszerzenie;
    }
    // If every entry was stripped to nothing, no filter is returned rather than a label with empty
    // parentheses.
    if (wzorce.isEmpty())
        return {};
    const QString etykieta = tekst(args, "label");
    // Example: ["pdf", "png"] with no label gives "*.pdf *.png (*.pdf *.png)"; with label "PDF" it
    // gives "PDF (*.pdf *.png)".
    return QStringLiteral("%1 (%2)").arg(etykieta.isEmpty() ? wzorce.join(QLatin1Char(' ')) : etykieta,
                                         wzorce.join(QLatin1Char(' ')));
}

} // namespace

void ustawWyborPlikow(engine::Endpoint platforma, QWidget* okno)
{
    engine::MethodChannel kanal(platforma, engine::pluginChannel(engine::PluginKind::FileSelector));
    // QPointer turns null if the window is destroyed, so a later call opens an unparented dialog
    // instead of using a dangling parent.
    QPointer<QWidget> rodzic(okno);
    kanal.setMethodCallHandler([rodzic](const engine::MethodCall& call, std::shared_ptr<engine::MethodResult> wynik) {
        const engine::Value& args = call.arguments;
        if (call.method == QLatin1String("getDirectoryPath")) {
            // The same "confirmButtonText" field serves as the folder dialog's caption.
            const QString folder = QFileDialog::getExistingDirectory(rodzic, tekst(args, "confirmButtonText"),
                                                                     tekst(args, "initialDirectory"));
            // A cancelled dialog returns an empty string, which goes back as null rather than "".
            wynik->success(folder.isEmpty() ? engine::Value() : engine::Value(folder));
        } else if (call.method == QLatin1String("openFiles")) {
            const QString start = tekst(args, "initialDirectory");
            const QString f = filtr(args);
            // The caller's words ("Wybierz zdjęcie") head the dialog rather than the platform's "Open".
            const QString tytul = tekst(args, "confirmButtonText");
            const engine::Value* wiele = args.find(QStringLiteral("multiple"));
            QStringList pliki;
            // An absent or false "multiple" means single selection.
            if (wiele && wiele->toBool()) {
                pliki = QFileDialog::getOpenFileNames(rodzic, tytul, start, f);
            } else {
                const QString plik = QFileDialog::getOpenFileName(rodzic, tytul, start, f);
                // A cancelled single-file dialog yields an empty list, the same answer as
                // cancelling the multi-file dialog.
                if (!plik.isEmpty())
                    pliki << plik;
            }
            engine::ValueList lista;
            for (const QString& p : pliki)
                lista.emplace_back(p);
            wynik->success(engine::Value(std::move(lista)));
        } else {
            wynik->notImplemented();
        }
    });
}

} // namespace runner
