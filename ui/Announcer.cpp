/*
 * The label registers itself with Qt's accessibility as a notification, then shows itself afresh
 * for each text.
 */
#include "ui/Announcer.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface* NotificationFor(const QString& strClass, QObject* pObject)
{
    // Null leaves the object to Qt's other factories.
    if (strClass != QLatin1String("Announcer") || !pObject || !pObject->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(pObject), QAccessible::Notification);
}

} // namespace

Announcer::Announcer(QWidget* pParent)
    : QLabel(pParent)
{
    static const bool bFactory = [] {
        QAccessible::installFactory(NotificationFor);
        return true;
    }();
    Q_UNUSED(bFactory);
    setTextFormat(Qt::PlainText);
}

void Announcer::Announce(const QString& strText)
{
    setText(strText);
    setAccessibleName(strText);
    // A label already visible would get no new show event, so it is hidden first.
    if (isVisible())
        hide();
    show();
}
