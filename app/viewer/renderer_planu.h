#pragma once
// What the document lifecycle needs from the page renderer: take bytes under a key, tell and
// restore the visible position and zoom, go to a page.

#include <QByteArray>
#include <QPointF>

class RendererPlanu {
public:
    virtual ~RendererPlanu() = default;
    virtual void wczytajDokument(const QByteArray& bajty, quint64 klucz) = 0;
    virtual bool gotowyDokument() const = 0;
    virtual quint64 kluczDokumentu() const = 0;
    virtual QPointF pozycjaWidoku() const = 0;
    virtual double zoomWidoku() const = 0;
    virtual void przejdzDoPozycji(QPointF lewyGorny, double zoom) = 0;
    virtual void przejdzNaStrone(int strona) = 0;
    virtual int stronaWidoczna() const = 0;  // 1-based, 0 when unknown
};
