/*
 * Runs the cloud send as a chain of callbacks in which each upload starts only from the previous
 * one's answer. The order is the plan PDF, then the workbook and the JSON when they exist, then
 * the queued photos and voice notes one by one, then the attachments PDF from the build callback.
 * Every upload goes through wyslij, which races the client's answer against a single-shot timer.
 * koniec clears the shared zyje_ flag, so answers or builds arriving after the end are dropped. A
 * failed PDF, workbook or JSON ends the send, while a failed photo or attachments PDF only leaves
 * it out of the closing message.
 */
#include "app/export/wysylka_chmury.h"

#include "app/export/diag_eksportu.h"
#include "app/plan/json_sync.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"
#include "app/viewer/notatki/zalaczniki.h"

#include <QFileInfo>
#include <QSet>

WysylkaDoChmury::WysylkaDoChmury(SafKlient& klient, Dane dane, BudowaPdf budowa, int limitMs, QObject* parent)
    : QObject(parent), klient_(klient), d_(std::move(dane)), budowa_(std::move(budowa)), limitMs_(limitMs)
{
    // With no cloud name, the local PDF's file name is used, so the plan lands at the cloud
    // folder's root.
    if (d_.nazwaWChmurze.isEmpty())
        d_.nazwaWChmurze = QFileInfo(d_.pdfPath).fileName();
    const qsizetype ukosnik = d_.nazwaWChmurze.lastIndexOf(u'/');
    // The folder part keeps its trailing slash: "a/b/plan.pdf" gives "a/b/" and a bare name gives
    // an empty prefix, so "zalaczniki/" always sits beside the plan.
    prefiks_ = ukosnik >= 0 ? d_.nazwaWChmurze.left(ukosnik + 1) : QString();
}

void WysylkaDoChmury::wyslij(const QString& rel, const QString& lokalny, std::function<void(std::optional<QString>)> dalej)
{
    // The first of the answer and the time limit wins; the other is ignored.
    auto zalatwione = std::make_shared<bool>(false);
    // The timer is parented to this send, so it is freed with it even when neither side fires;
    // otherwise the first answer schedules its deletion.
    auto zegar = new QTimer(this);
    zegar->setSingleShot(true);
    auto odpowiedz = [zalatwione, zegar, dalej, zyje = zyje_](std::optional<QString> blad) {
        // zyje holds its own copy of the shared flag, so this check stays valid after koniec; a
        // late answer after a timeout, or after the send ended, is dropped.
        if (*zalatwione || !*zyje)
            return;
        *zalatwione = true;
        zegar->deleteLater();
        dalej(std::move(blad));
    };
    // A timeout reaches `dalej` as an ordinary error string, so callers handle it exactly like a
    // failed upload.
    connect(zegar, &QTimer::timeout, this, [odpowiedz] { odpowiedz(QStringLiteral("przekroczono czas wysyłki (180 s)")); });
    zegar->start(limitMs_);
    // The client and the timer share the same `odpowiedz`, so whichever calls first decides the
    // outcome.
    klient_.safExport(d_.tree, rel, lokalny, odpowiedz);
}

void WysylkaDoChmury::start(std::function<void(const QString&)> gotowe)
{
    gotowe_ = std::move(gotowe);
    // The photos and voice notes named by the notes, each once (videos stay local).
    QSet<QString> widziane;
    // Notes are walked in order, photo before voice note; two notes naming "a.jpg" queue it only
    // once.
    for (const Note& n : d_.notes)
        for (const auto& nazwa : {n.photo, n.audio})
            if (nazwa && !nazwa->isEmpty() && !widziane.contains(*nazwa)) {
                widziane.insert(*nazwa);
                pliki_.push_back(*nazwa);
            }
    // Recorded before the queue is drained, so the closing message mentions files even when every
    // one of them failed (count 0).
    saPliki_ = !pliki_.empty();
    // Checked before any upload, so a missing plan ends the send without contacting the client.
    if (!QFileInfo(d_.pdfPath).isFile()) {
        koniec(QStringLiteral("Nie udało się wysłać do chmury: Brak pliku PDF"));
        return;
    }
    wyslij(d_.nazwaWChmurze, d_.pdfPath, [this](std::optional<QString> blad) {
        if (blad) {
            koniec(QStringLiteral("Nie udało się wysłać do chmury: ") + *blad);
            return;
        }
        const QString xlsx = notesXlsx(d_.pdfPath);
        // One continuation shared by both branches below: run after the workbook's upload, or
        // straight away when there is no workbook.
        auto json = [this] {
            const QString plik = notesJson(d_.pdfPath);
            if (!QFileInfo(plik).isFile()) {
                nastepnyPlik();
                return;
            }
            wyslij(prefiks_ + QStringLiteral("zalaczniki/") + QFileInfo(plik).fileName(), plik, [this, plik](std::optional<QString> b) {
                if (b) {
                    koniec(QStringLiteral("Nie udało się wysłać do chmury: ") + *b);
                    return;
                }
                // The cloud marker is saved only after the JSON's upload succeeded; when the
                // checksum cannot be computed, the send still goes on without a marker.
                if (const auto suma = sha256Pliku(plik))
                    saveZnacznikJsonChmura(d_.pdfPath, *suma);
                nastepnyPlik();
            });
        };
        if (!QFileInfo(xlsx).isFile()) {
            json();
            return;
        }
        wyslij(prefiks_ + QStringLiteral("zalaczniki/") + QFileInfo(xlsx).fileName(), xlsx, [this, json](std::optional<QString> b) {
            if (b) {
                koniec(QStringLiteral("Nie udało się wysłać do chmury: ") + *b);
                return;
            }
            json();
        });
    });
}

void WysylkaDoChmury::nastepnyPlik()
{
    if (pliki_.empty()) {
        pdfZalacznikow();
        return;
    }
    const QString nazwa = pliki_.front();
    pliki_.pop_front();
    // Attachments are resolved against the notes JSON's folder; a name that does not resolve, or a
    // missing file, is skipped without being counted.
    const auto sciezka = sciezkaZalacznika(QFileInfo(notesJson(d_.pdfPath)).absolutePath(), nazwa);
    if (!sciezka || !QFileInfo(*sciezka).isFile()) {
        nastepnyPlik();
        return;
    }
    wyslij(prefiks_ + QStringLiteral("zalaczniki/") + nazwa, *sciezka, [this, nazwa](std::optional<QString> b) {
        // A single file's failure is only logged and never ends the send; only successful uploads
        // raise wyslanych_.
        diagEksportu(QStringLiteral("SAF zalaczniki ") + nazwa + QStringLiteral(" -> ") + (b ? *b : QStringLiteral("ok")));
        if (!b)
            ++wyslanych_;
        nastepnyPlik();
    });
}

void WysylkaDoChmury::pdfZalacznikow()
{
    // completeBaseName drops only the last suffix: "a/b/plan.v2.pdf" gives the target
    // "a/b/plan.v2_zalaczniki.pdf".
    const QString bazowa = QFileInfo(d_.pdfPath).completeBaseName();
    const QString cel = prefiks_ + bazowa + QStringLiteral("_zalaczniki.pdf");
    auto zakonczenie = [this, bazowa] {
        QString t = QStringLiteral("Wysłano do chmury: ") + d_.nazwaWChmurze + QStringLiteral(" · w zalaczniki/: notatki (JSON), arkusz");
        if (saPliki_)
            t += QStringLiteral(", pliki (") + QString::number(wyslanych_) + u')';
        if (pdfWyslany_)
            t += QStringLiteral(" · gotowy PDF ze wszystkim: ") + bazowa + QStringLiteral("_zalaczniki.pdf");
        koniec(t);
    };
    // Without a build callback there is no attachments PDF, and the send ends with the message at
    // once.
    if (!budowa_) {
        zakonczenie();
        return;
    }
    budowa_([this, cel, zakonczenie, zyje = zyje_](WynikPdfZalaczniki w) {
        // The build may answer after the send has ended; its result is then ignored.
        if (!*zyje)
            return;
        // A failed build is only logged; the send still closes with the normal message.
        if (!w.ok) {
            diagEksportu(QStringLiteral("Chmura: nieudany pełny PDF: ") + w.komunikat);
            zakonczenie();
            return;
        }
        wyslij(cel, *w.sciezka, [this, w, zakonczenie](std::optional<QString> b) {
            if (b) {
                diagEksportu(QStringLiteral("Chmura: wyjatek pelnego PDF=") + *b);
            } else {
                pdfWyslany_ = true;
                diagEksportu(QStringLiteral("Chmura: pelny PDF=ok plikow=") + QString::number(w.plikow) +
                             QStringLiteral(" brakujacych=") + QString::number(w.brakujace.size()));
            }
            zakonczenie();
        });
    });
}

void WysylkaDoChmury::koniec(const QString& komunikat)
{
    *zyje_ = false;
    // The callback is moved into a local, so it is called from that copy rather than from the
    // member.
    if (auto g = std::move(gotowe_))
        g(komunikat);
}
