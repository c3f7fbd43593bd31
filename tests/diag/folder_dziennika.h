/*
 * Gives each log test its own temporary folder. SetUp resets Dziennik and makes tmp/logi its only
 * candidate folder; TearDown resets it again and clears the candidates, so no test's folder leaks
 * into the next. log() reads tmp/logi/app.log, and czytajPlik reads any unopenable file as an
 * empty string.
 */
#pragma once
// A test whose log lives in a fresh temporary folder and is forgotten afterwards.

#include "app/diag/dziennik.h"
#include "tests/support/qt_app.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QString czytajPlik(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class FolderDziennika : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        ASSERT_TRUE(tmp.isValid());
        logi = tmp.path() + "/logi";
        Dziennik::resetDlaTestow();
        Dziennik::ustawKandydatowDlaTestow({logi});
    }
    void TearDown() override
    {
        Dziennik::resetDlaTestow();
        Dziennik::ustawKandydatowDlaTestow({});
    }
    QString log() const { return czytajPlik(logi + "/app.log"); }

    QTemporaryDir tmp;
    QString logi;
};
