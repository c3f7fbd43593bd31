#pragma once
// The plan screen's preferences, read together when a plan opens; the tools use the values.

#include <QColor>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>

struct PreferencjePlanu {
    bool photoInPdf = true;
    double photoThumbPt = 120.0;
    bool pomieszczeniaWPdf = true;
    bool obrysyPokaz = true;
    bool siatkaSwiatlaPokaz = false;
    quint32 pomieszczenieKolor = 0x1565C0;
    bool inkPunktowo = false;
    QStringList pomieszczenieOznaczenia;  // recent room designations, most recent first
    QSet<QString> typyOff;  // note types hidden on this plan, trimmed and upper-cased

    // Missing or unusable values keep their defaults.
    static PreferencjePlanu czytaj(const QSettings& s, const QString& pdfPath);
    // A value changed on the screen: kept here and stored under its key.
    void ustawInkPunktowo(QSettings& s, bool v);
    void ustawObrysyPokaz(QSettings& s, bool v);
    void ustawPomieszczeniaWPdf(QSettings& s, bool v);
    void ustawPomieszczenieOznaczenia(QSettings& s, const QStringList& v);
    void ustawSiatkaSwiatlaPokaz(QSettings& s, bool v);
    // Stored sorted, so that the same set always reads the same.
    void ustawTypyOff(QSettings& s, const QString& pdfPath, const QSet<QString>& typy);
    static QString kluczTypowOff(const QString& pdfPath) { return QStringLiteral("typy_off:") + pdfPath; }
};
