#pragma once
// Legal notices of the libraries the program uses, for the about page.

#include <QList>
#include <QString>

struct Licencja {
    QString biblioteka;
    QString licencja;
};

void zarejestrujLicencje();
const QList<Licencja>& licencje();
