/*
 * A line edit and the accessible interface that describes it. The constructor registers a factory,
 * through which Qt wraps each ReadOnlyEdit in a ReadOnlyAccessible when its interface is asked
 * for. The accessible name is rebuilt on each text change, while the interface reads the value
 * straight from the edit.
 */
#include "ui/ReadOnlyEdit.h"

#include "ui/ValueLabel.h"

#include <QAccessibleWidget>

namespace {

// What screen readers are told of a ReadOnlyEdit. A plain read-only line
// edit still says it is editable.
class ReadOnlyAccessible : public QAccessibleWidget
{
public:
    explicit ReadOnlyAccessible(QWidget* pWidget)
        : QAccessibleWidget(pWidget, QAccessible::StaticText)
    {
    }

    QAccessible::State state() const override
    {
        // Starts from the base state, so focus, visibility and the rest stay as Qt reports them.
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        return state;
    }

    QString text(QAccessible::Text nText) const override
    {
        // The cast holds because the factory makes this interface for ReadOnlyEdit objects only.
        if (nText == QAccessible::Value)
            return static_cast<const QLineEdit*>(widget())->text();
        return QAccessibleWidget::text(nText);
    }
};

QAccessibleInterface* ReadOnlyFactory(const QString& strClass, QObject* pObject)
{
    if (strClass != QLatin1String(ReadOnlyEdit::staticMetaObject.className()) || !pObject->isWidgetType())
        return nullptr;
    return new ReadOnlyAccessible(static_cast<QWidget*>(pObject));
}

} // namespace

ReadOnlyEdit::ReadOnlyEdit(const QString& strName, QWidget* pParent)
    : QLineEdit(pParent)
    , m_strName(strName)
{
    // A function static, so the factory is registered with the first edit and not again.
    static const bool bFactoryInstalled = (QAccessible::installFactory(ReadOnlyFactory), true);
    Q_UNUSED(bFactoryInstalled);
    setReadOnly(true);
    // An edit that starts empty sends no change signal, so its first name is set here.
    setAccessibleName(ValueLabel::NameFor(m_strName, {}));
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& strText) { setAccessibleName(ValueLabel::NameFor(m_strName, strText)); });
}
