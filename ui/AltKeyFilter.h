#pragma once

#include <QObject>

// Alt with a letter is a mnemonic or a chord, never text: one that nothing
// takes would otherwise type its letter into the field that has the focus.
// Installed once for the whole application.
class AltKeyFilter : public QObject
{
    Q_OBJECT

public:
    static void Install();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    using QObject::QObject;
};
