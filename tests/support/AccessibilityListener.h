#pragma once

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QStringList>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

// What the accessibility interface tells a screen reader while it lives.
// It switches accessibility on: on the offscreen platform no screen reader
// does, and Qt tells nothing to no one.
class AccessibilityListener
{
public:
    AccessibilityListener()
    {
        s_pListener = this;
        m_previous = QAccessible::installUpdateHandler(&Take);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    }
    ~AccessibilityListener()
    {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(m_previous);
        s_pListener = nullptr;
    }

    QStringList focusAway;  // focus told on an object that does not have the keyboard
    int nUnchanged = 0;     // names and descriptions told again unchanged
    QStringList spoken;     // notifications shown

private:
    static void Take(QAccessibleEvent* pEvent) { s_pListener->Hear(*pEvent); }

    void Hear(QAccessibleEvent& event)
    {
        QAccessibleInterface* pInterface = event.accessibleInterface();
        switch (event.type()) {
        case QAccessible::Focus:
            if (event.object() != QApplication::focusWidget())
                focusAway << pInterface->text(QAccessible::Name);
            break;
        case QAccessible::NameChanged:
            Changed(event.object(), pInterface->text(QAccessible::Name), m_names);
            break;
        case QAccessible::DescriptionChanged:
            Changed(event.object(), pInterface->text(QAccessible::Description), m_descriptions);
            break;
        case QAccessible::ObjectShow:
            if (pInterface->role() == QAccessible::Notification)
                spoken << pInterface->text(QAccessible::Name);
            break;
        default:
            break;
        }
    }

    void Changed(QObject* pObject, const QString& strText, QHash<QObject*, QString>& told)
    {
        nUnchanged += told.contains(pObject) && told.value(pObject) == strText;
        told.insert(pObject, strText);
    }

    static inline AccessibilityListener* s_pListener = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
    QHash<QObject*, QString> m_names;
    QHash<QObject*, QString> m_descriptions;
};
