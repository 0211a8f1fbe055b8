#pragma once

#include <QLineEdit>

// A read-only field framed as the inputs around it. Screen readers read it
// as read-only text, not as an input, named by its caption and the value it
// shows ("Connection Connect").
class ReadOnlyEdit : public QLineEdit
{
    Q_OBJECT

public:
    // strName holds %1 where the value goes.
    ReadOnlyEdit(const QString& strName, QWidget* pParent);

private:
    QString m_strName;
};
