#pragma once
// Texts of the plan screen's frame that depend on its state: hints of the top bar and the
// second lines of the main menu.

#include <QString>
#include <QStringList>

QString podpowiedzNotatek(bool wlaczone);
QString podpowiedzZaznaczania(bool wlaczone);
QString podpowiedzPisaka(bool pisak, bool punktowo);
QString podpowiedzPomieszczen(bool wlaczone);
// "Typy instalacji: widoczne wszystkie" or the hidden types with the hidden-note count as text.
QString podpowiedzFiltra(const QStringList& ukryteTypy, const QString& ukryteNotatki);
QString podpowiedzChmury(bool jestFolderChmury);
QString podpowiedzZakonczLamana(int punkty);

QString drugaLiniaPomieszczen(int obrysow);
QString drugaLiniaRysunkow(int rysunkow);
QString drugaLiniaNotatek(int notatek);
QString drugaLiniaGumki(bool wlaczona);
QString drugaLiniaZakonczLamana(int punkty);
// The version line at the bottom of the main menu.
QString liniaWersji(const QString& wersja);
