#pragma once
// The local copy of a plan from a cloud folder: its folder, the download, the adoption of the
// cloud JSON when the plan is opened, and the upload of the local JSON after saving.

#include "app/plan/saf.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

// 32-bit FNV-1a over UTF-16 code units, each fed low byte first.
uint32_t fnv1aUtf16(const QString& tekst);
// "slug_hash" of a cloud folder reference and a plan's relative path.
QString nazwaKopiiLokalnej(const QString& tree, const QString& rel);
// The per-user application folder: LOCALAPPDATA/Kelvaro when set, else the platform's.
QString folderDanychAplikacji();
QString folderKopiiLokalnej(const QString& tree, const QString& rel);

// "zrodlo.json": what was downloaded and when.
struct ZrodloKopii {
    QString rel;
    qint64 size = 0;
    qint64 mtime = 0;
    QString pobrano;
};
std::optional<ZrodloKopii> zrodloZBajtow(const QByteArray& bajty);
QByteArray zrodloDoBajtow(const ZrodloKopii& z);

// Finds or downloads the plan's local PDF; `gotowe` gets its path, or the error text.
void safMaterialize(SafKlient& klient, const QString& tree, const SafPdf& pdf,
                    std::function<void(std::optional<QString> sciezka, QString blad)> gotowe);

// Compares the cloud plan JSON with the local one and takes, keeps or merges; never fails
// (every failure is logged and leaves the local file whole). `gotowe` runs at the end.
void adoptCloudNotes(SafKlient& klient, const QString& tree, const QString& rel, const QString& localPdf,
                     std::function<void()> gotowe);

// Uploads the local plan JSON a while after the last save, one upload at a time.
class WysylkaJsonu : public QObject {
    Q_OBJECT
public:
    WysylkaJsonu(SafKlient& klient, QString tree, std::optional<QString> rel, QString pdfPath,
                 std::function<void(const QString&)> komunikat, int zwlokaMs = 4000, int limitMs = 120000,
                 QObject* parent = nullptr);

    // (Re)starts the wait after a save.
    void jsonDoChmuryZaChwile();
    // Uploads now (the timer's action; also when the screen closes with a timer pending).
    void wyslijJsonDoChmury();
    bool zaplanowana() const { return zwloka_.isActive(); }
    bool trwa() const { return trwa_; }
    std::optional<QString> ostatniaSuma() const { return ostatniaSuma_; }

signals:
    void zakonczona(bool sukces);

private:
    void koniec(const QString& suma, std::optional<QString> blad);

    SafKlient& klient_;
    QString tree_;
    std::optional<QString> rel_;
    QString pdfPath_;
    std::function<void(const QString&)> komunikat_;
    int limitMs_;
    QTimer zwloka_;
    bool trwa_ = false;
    bool nieudanaOdSukcesu_ = false;
    bool wstrzymanaZgloszona_ = false;
    int numer_ = 0;
    std::optional<QString> ostatniaSuma_;
};
