#pragma once

#include "app/LockKeyStates.h"

#include <QObject>
#include <array>
#include <functional>

class QLabel;
class QStatusBar;

// The CAP, NUM and SCRL panes at the right of the status bar: shown enabled
// while their lock is on. They are read again whenever a lock key is pressed
// or released in the program and when the program becomes active.
class LockKeyIndicators : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<LockKeyStates()>;

    explicit LockKeyIndicators(QStatusBar& bar);

    // Where the states come from; an empty reader brings back the keyboard's.
    static void SetReader(Reader reader);
    void Update();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    std::array<QLabel*, 3> m_panes{};

    static inline Reader s_reader;
};
