/*
 * Rebuilds the accessible name from caption and text whenever either changes through ShowValue()
 * or SetName(); a direct setText() leaves the name stale.
 */
#include "ui/ValueLabel.h"

#include "ui/AccessibleNames.h"

ValueLabel::ValueLabel(const QString& strName, QWidget* pParent)
    : QLabel(pParent)
    , m_strName(strName)
{
    // Markup in a value stays literal, matching what the name holds.
    setTextFormat(Qt::PlainText);
    UpdateName();
}

void ValueLabel::ShowValue(const QString& strValue)
{
    setText(strValue);
    // Must follow setText(), because UpdateName() reads text() back.
    UpdateName();
}

void ValueLabel::SetName(const QString& strName)
{
    m_strName = strName;
    UpdateName();
}

void ValueLabel::UpdateName()
{
    AccessibleNames::SetName(*this, NameFor(m_strName, text()));
}

QString ValueLabel::NameFor(const QString& strName, const QString& strValue)
{
    const QString strRead = strValue.trimmed();
    // "Step %1" with "  " gives "Step none".
    return strName.arg(strRead.isEmpty() ? QStringLiteral("none") : strRead);
}
