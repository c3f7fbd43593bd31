#pragma once
// Buttons that show only a glyph get their hint as their accessible name, so screen readers and
// automated checks can find them. Installed once for the whole program; a name set by hand wins.

class QAbstractButton;

void wlaczNazwyPrzyciskow();
// True for a button whose face carries no words: no text, or only symbols such as "⋮" or "✕".
bool przyciskBezSlow(const QAbstractButton& b);
