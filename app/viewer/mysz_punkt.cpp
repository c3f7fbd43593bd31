/*
 * A middle-button press and release at most 4 pixels apart counts as a click.
 */
#include "app/viewer/mysz_punkt.h"

#include <QLineF>

bool czySrodkowyKlik(QPointF wcisniecie, QPointF puszczenie)
{
    return QLineF(wcisniecie, puszczenie).length() <= kSrodkowyKlikTolerancja;
}
