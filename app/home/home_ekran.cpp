#include "app/home/home_ekran.h"

#include "app/home/version.h"
#include "app/home/wersja_etykieta.h"

#include <QLabel>
#include <QVBoxLayout>

Home::Home(engine::Engine* engine, QWidget* parent) : QWidget(parent), engine_(engine)
{
    setObjectName(QStringLiteral("Home"));
    auto* v = new QVBoxLayout(this);
    tytul_ = new QLabel(QStringLiteral("Kelvaro"), this);
    tytul_->setObjectName(QStringLiteral("tytul"));
    tytul_->setAlignment(Qt::AlignHCenter);
    QFont f = tytul_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    tytul_->setFont(f);
    v->addWidget(tytul_);
    pusty_ = new QLabel(QStringLiteral("Wybierz folder z planami (PDF)"), this);
    pusty_->setObjectName(QStringLiteral("pusty"));
    pusty_->setAlignment(Qt::AlignCenter);
    v->addWidget(pusty_, 1);
    new WersjaEtykieta(this, WersjaEtykieta::Styl::ListaPlanow, wersjaProgramu());
}
