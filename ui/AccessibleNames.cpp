#include "ui/AccessibleNames.h"

#include <QWidget>

namespace AccessibleNames {

void SetName(QWidget& widget, const QString& strName)
{
    if (widget.accessibleName() != strName)
        widget.setAccessibleName(strName);
}

void SetDescription(QWidget& widget, const QString& strDescription)
{
    if (widget.accessibleDescription() != strDescription)
        widget.setAccessibleDescription(strDescription);
}

} // namespace AccessibleNames
