// A modal dialog run for real, closed by a key.
#include "ui/ModalRunner.h"

#include "support/ScriptedUser.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Whichever key closes it, the window under it is active again with the
// focus on the control that opened the dialog.
TEST(ModalRunner, GivesTheFocusBackToTheControlThatOpenedTheDialog)
{
    QWidget window;
    auto* pLayout = new QVBoxLayout(&window);
    auto* pFirst = new QPushButton("First", &window);
    auto* pOpener = new QPushButton("Opener", &window);
    pLayout->addWidget(pFirst);
    pLayout->addWidget(pOpener);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ModalRunner::SetRunner({});
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        pOpener->setFocus();
        QDialog dialog(&window);
        auto* pOk = new QPushButton("OK", &dialog);
        pOk->setDefault(true);
        QObject::connect(pOk, &QPushButton::clicked, &dialog, &QDialog::accept);
        QTimer::singleShot(0, &dialog, [&dialog, key] {
            if (QTest::qWaitForWindowActive(&dialog))
                QTest::keyClick(&dialog, key);
            else
                dialog.reject();
        });
        ModalRunner::Run(dialog);
        EXPECT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; })) << key;
        EXPECT_EQ(QApplication::focusWidget(), pOpener) << key;
    }
    RefuseRealDialogs();
}

} // namespace
