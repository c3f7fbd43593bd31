#pragma once
// The cloud folder client: calls the document-access service over the channel "kelvaro/saf".
// Where the platform has no such service, every call gives its empty result and the functions
// without a channel method give their fixed results.

#include "engine/channels.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

inline constexpr const char* kKanalSaf = "kelvaro/saf";

struct SafFolder {
    QString ref;
    QString nazwa;  // the reference when the service gives no name
    friend bool operator==(const SafFolder&, const SafFolder&) = default;
};

struct SafPdf {
    QString ref;
    QString rel;  // relative path in the folder, "/" separators
    qint64 size = 0;
    qint64 mtime = 0;
    friend bool operator==(const SafPdf&, const SafPdf&) = default;
};

struct SafInfo {
    qint64 pdfow = 0;
    qint64 folderow = 0;
    qint64 plikow = 0;
};

// Every answer arrives later on the UI thread, never inside the call.
class SafKlient {
public:
    virtual ~SafKlient() = default;

    // Over the channel; every failure gives the empty result.
    virtual void openDriveApp(const QString& tree, std::function<void(bool)> gotowe) = 0;
    virtual void safReadText(const QString& tree, const QString& name,
                             std::function<void(std::optional<QString>)> gotowe) = 0;
    virtual void safTreePath(const QString& tree, std::function<void(std::optional<QString>)> gotowe) = 0;
    virtual void recoverSafFolder(const QString& hint, std::function<void(std::optional<SafFolder>)> gotowe) = 0;
    // "copyTo": the error text reaches the caller (none on success).
    virtual void copyTo(const QString& uri, const QString& dest,
                        std::function<void(std::optional<QString> blad)> gotowe) = 0;

    // Without a channel method on this platform.
    virtual std::optional<SafFolder> pickSafFolder() = 0;
    virtual QList<SafPdf> listSafPdfs(const SafFolder& folder) = 0;
    virtual SafInfo safFolderInfo(const SafFolder& folder) = 0;
    virtual void safReadTextAt(const QString& tree, const QString& rel,
                               std::function<void(std::optional<QString>)> gotowe) = 0;
    virtual void safWriteText(const QString& tree, const QString& name, const QString& text) = 0;
    virtual void safDeleteText(const QString& tree, const QString& name) = 0;
    virtual bool safDeleteAt(const QString& tree, const QString& rel) = 0;
    // The error text on failure, none on success.
    virtual void safExport(const QString& tree, const QString& rel, const QString& localPath,
                           std::function<void(std::optional<QString> blad)> gotowe) = 0;
};

// The client of this platform: the channel methods and the fixed results.
class SafKanal : public SafKlient {
public:
    explicit SafKanal(engine::Endpoint strona);

    void openDriveApp(const QString& tree, std::function<void(bool)> gotowe) override;
    void safReadText(const QString& tree, const QString& name,
                     std::function<void(std::optional<QString>)> gotowe) override;
    void safTreePath(const QString& tree, std::function<void(std::optional<QString>)> gotowe) override;
    void recoverSafFolder(const QString& hint, std::function<void(std::optional<SafFolder>)> gotowe) override;
    void copyTo(const QString& uri, const QString& dest, std::function<void(std::optional<QString>)> gotowe) override;

    std::optional<SafFolder> pickSafFolder() override { return std::nullopt; }
    QList<SafPdf> listSafPdfs(const SafFolder&) override { return {}; }
    SafInfo safFolderInfo(const SafFolder&) override { return {}; }
    void safReadTextAt(const QString& tree, const QString& rel,
                       std::function<void(std::optional<QString>)> gotowe) override;
    void safWriteText(const QString&, const QString&, const QString&) override {}
    void safDeleteText(const QString&, const QString&) override {}
    bool safDeleteAt(const QString&, const QString&) override { return false; }
    void safExport(const QString& tree, const QString& rel, const QString& localPath,
                   std::function<void(std::optional<QString>)> gotowe) override;

    static QString bladEksportu();

private:
    engine::MethodChannel kanal_;
};
