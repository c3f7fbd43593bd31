#pragma once
// The project data of a folder of plans ("ustawienia-projektu.json" in its attachments folder),
// read for the heads of the reports.

#include <QString>

#include <optional>

struct UstawieniaProjektu {
    QString nazwaProjektu;
    QString numerProjektu;
    QString wykonawca;
    QString pomiaryWykonal1;
    QString pomiaryWykonal2;
    QString miernikLux;
    QString miernikIpz;
    QString miernikRcd;
    QString miernikRizo;
    QString miernikRez;

    // Number and name, trimmed, joined by a blank; whichever is present.
    QString naglowek() const;
    UstawieniaProjektu kopia() const { return *this; }
    friend bool operator==(const UstawieniaProjektu&, const UstawieniaProjektu&) = default;
};

// folder/zalaczniki/ustawienia-projektu.json
QString plikUstawienProjektu(const QString& folder);
// The file of the older layout, directly in the folder.
QString staryPlikUstawienProjektu(const QString& folder);

// What reading the folder's file found: the data, or none; when a file is there but cannot be
// used (damaged, of a newer program, unreadable), the reason in Polish.
struct OdczytUstawienProjektu {
    std::optional<UstawieniaProjektu> dane;
    std::optional<QString> problem;
};
// A file of the older layout is moved into the attachments folder first. A file that cannot be
// used is logged (once while it stays as it is), so the missing report heads have a reason.
OdczytUstawienProjektu odczytajUstawieniaProjektu(const QString& folder);
// The data alone: none when there is no file, it is damaged, of a newer program or unreadable.
std::optional<UstawieniaProjektu> wczytajUstawieniaProjektu(const QString& folder);
// Decodes the file's text; none for anything but a version-1 object with text fields.
std::optional<UstawieniaProjektu> ustawieniaZJson(const QByteArray& tekst);

// The file's text: "wersja" 1 and the ten fields in this order, indented by two spaces.
QByteArray ustawieniaDoJson(const UstawieniaProjektu& u);
// Writes the folder's project data (creating the attachments folder); false on a file-system
// failure.
bool zapiszUstawieniaProjektu(const QString& folder, const UstawieniaProjektu& u);
