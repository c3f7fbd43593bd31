#pragma once
// A scripted audio input for the recorder tests: answers at once, writes a small file the way
// the plug-in does, records what it was asked, and lets the test feed level reports.

#include "app/viewer/notatki/voice.h"

#include <QFile>

#include <functional>

// A scripted audio input: answers at once, records what it was asked, and lets the test feed
// level reports.
struct Skrypt {
    bool uprawnienie = true;
    bool startOk = true;
    bool tworzyPlikPrzyBledzie = false;
    int starty = 0;
    int stopy = 0;
    QString sciezka;
    std::function<void(double)> naPoziom;
};

class FalszyweZrodlo : public ZrodloNagrywania {
public:
    explicit FalszyweZrodlo(Skrypt* s) : s_(s) {}
    void maUprawnienie(std::function<void(bool)> odp) override { odp(s_->uprawnienie); }
    void start(const QString& sciezka, std::function<void(bool, QString)> odp) override
    {
        ++s_->starty;
        s_->sciezka = sciezka;
        QFile f(sciezka);
        if (s_->startOk || s_->tworzyPlikPrzyBledzie) {
            f.open(QIODevice::WriteOnly);
            f.write("RIFF");
        }
        odp(s_->startOk, s_->startOk ? QString() : QStringLiteral("urządzenie zajęte"));
    }
    void stop(std::function<void(std::optional<QString>)> odp) override
    {
        ++s_->stopy;
        odp(QFile::exists(s_->sciezka) ? std::optional<QString>(s_->sciezka) : std::nullopt);
    }
    void sluchajPoziomu(std::function<void(double)> f) override { s_->naPoziom = std::move(f); }
    void przestanSluchac() override { s_->naPoziom = nullptr; }

private:
    Skrypt* s_;
};

