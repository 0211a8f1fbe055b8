#pragma once

#include <QLabel>

// A status line that a screen reader speaks whenever it tells something
// new, wherever the keyboard is: it is a notification that shows itself
// again with each text, and a notification is read when it shows.
class Announcer : public QLabel
{
    Q_OBJECT

public:
    explicit Announcer(QWidget* pParent);

    void Announce(const QString& strText);
};
