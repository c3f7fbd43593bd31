#pragma once
// Diagnostic lines of the exports: the debug output (standard output) by default; the headless
// command sends them to the error stream so that its own output stays the list of files.

#include <QString>

#include <cstdio>

void diagEksportu(const QString& linia);
void ustawWyjscieDiagnostyki(std::FILE* wyjscie);
