/*
 * Puts the SVG resource called strName into a child label of pParent, rendered through QIcon for
 * rect's size.
 */
#include "setup/Picture.h"

#include <QIcon>
#include <QLabel>

QLabel* AddPicture(QWidget* pParent, const QString& strName, QRect rect)
{
    auto* pPicture = new QLabel(pParent);
    pPicture->setObjectName(strName + QStringLiteral("Picture"));
    pPicture->setGeometry(rect);
    pPicture->setPixmap(QIcon(QStringLiteral(":/pictures/%1.svg").arg(strName)).pixmap(rect.size()));
    return pPicture;
}
