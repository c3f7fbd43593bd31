#pragma once
// Legal notices of everything the program links or ships (libraries, fonts), for the about page.

#include <QList>
#include <QString>
#include <QStringList>

struct Licencja {
    // What the reader sees: the library or font.
    QString biblioteka;
    // The licence in short, e.g. "MIT".
    QString licencja;
    // The Debian package whose copyright file is compiled in as ":/licencje/<pakiet>".
    QString pakiet;
    // Shared libraries this entry covers, by name up to ".so" ("libQt6Core.so").
    QStringList biblioteki;
    // Files of the program's resources this entry covers (":/fonts/DejaVuSans.ttf").
    QStringList zasoby;
};

void zarejestrujLicencje();
const QList<Licencja>& licencje();

// The entry that covers a linked library given by its soname ("libzip.so.4"), or nullptr.
const Licencja* licencjaBiblioteki(const QString& soname);

// The entry that covers a file of the program's resources, or nullptr.
const Licencja* licencjaZasobu(const QString& sciezka);

// The full licence text as the system packaged it when the program was built; empty when missing.
QString tekstLicencji(const Licencja& l);

// The program's own copyright and legal notice.
QString notaPrawna();
