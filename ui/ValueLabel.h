#pragma once

#include <QLabel>

// A label that shows a value beside its caption. A screen reader reads its
// name, which puts the value in the words of the caption ("Step No. 3 of
// 12") and follows every value shown.
class ValueLabel : public QLabel
{
    Q_OBJECT

public:
    // strName holds %1 where the value goes.
    ValueLabel(const QString& strName, QWidget* pParent);

    void ShowValue(const QString& strValue);
    // A new name for the value shown, also holding %1.
    void SetName(const QString& strName);

    // strName with the value in place of its %1: without the blanks that
    // pad it for the eye, and "none" when there is nothing to show.
    static QString NameFor(const QString& strName, const QString& strValue);

private:
    void UpdateName();

    QString m_strName;
};
