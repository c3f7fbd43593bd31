/*
 * Builds the plan screen's frame from top to bottom: a bar with a back button and a bold title,
 * then a stretch, then a version label. The back button pops the surrounding navigator. The frame
 * owns the plan's lock for its whole life and releases it when it is destroyed.
 */
#include "app/home/plan_ramka_ekran.h"

#include "app/home/wersja_etykieta.h"
#include "app/home/version.h"
#include "engine/navigator.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

PlanEkranRamka::PlanEkranRamka(const QString& sciezkaPdf, std::unique_ptr<PlanLock> blokada, const QString& drzewo,
                               const QString& relPath, QWidget* parent)
    : QWidget(parent), sciezkaPdf_(sciezkaPdf), blokada_(std::move(blokada))
{
    Q_UNUSED(drzewo);
    setObjectName(QStringLiteral("PlanEkranRamka"));
    auto* v = new QVBoxLayout(this);
    auto* pasek = new QHBoxLayout;
    auto* wstecz = new QToolButton(this);
    wstecz->setObjectName(QStringLiteral("wstecz"));
    wstecz->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    wstecz->setToolTip(QStringLiteral("Wróć"));
    wstecz->setAutoRaise(true);
    // Navigator::of may find no navigator, and then the click does nothing.
    connect(wstecz, &QToolButton::clicked, this, [this] {
        if (auto* nav = engine::Navigator::of(this))
            nav->pop();
    });
    pasek->addWidget(wstecz);
    // A cloud plan takes its title from its relative path, a local one from the PDF path.
    // completeBaseName drops only the last suffix, so "plan.v2.pdf" shows as "plan.v2".
    const QString nazwa = relPath.isEmpty() ? QFileInfo(sciezkaPdf).completeBaseName()
                                            : QFileInfo(relPath).completeBaseName();
    auto* tytul = new QLabel(nazwa, this);
    tytul->setObjectName(QStringLiteral("tytul"));
    QFont f = tytul->font();
    f.setBold(true);
    tytul->setFont(f);
    tytul->setTextInteractionFlags(Qt::NoTextInteraction);
    pasek->addWidget(tytul, 1);
    v->addLayout(pasek);
    v->addStretch(1);
    // Parented to the frame, so Qt deletes the label along with it.
    new WersjaEtykieta(this, WersjaEtykieta::Styl::EkranPlanu, wersjaDoPokazania());
}

PlanEkranRamka::~PlanEkranRamka()
{
    // Closing the plan gives it free for other devices.
    if (blokada_)
        blokada_->release();
}
