#pragma once
// Choosing a file through the platform's file chooser plug-in.

#include "engine/messenger.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

using WyborPliku = std::function<void(const QString& tytul, const QStringList& rozszerzenia,
                                      std::function<void(std::optional<QString>)> wybrany)>;

// The chooser on the engine's file-selector channel; none when cancelled or unavailable.
WyborPliku wyborPlikuKanalem(engine::Endpoint aplikacja);

inline const QStringList& rozszerzeniaZdjec()
{
    static const QStringList r{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                               QStringLiteral("heic"), QStringLiteral("webp"), QStringLiteral("bmp")};
    return r;
}

inline const QStringList& rozszerzeniaFilmow()
{
    static const QStringList r{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi"),
                               QStringLiteral("mkv"), QStringLiteral("3gp"), QStringLiteral("webm")};
    return r;
}
