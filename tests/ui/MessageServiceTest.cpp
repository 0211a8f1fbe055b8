// The real message box, shown without waiting on it.
#include "ui/MessageService.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// However short its text, a box leaves its title room beside the buttons a
// window manager puts in the title bar, so the title is never cut.
TEST(MessageBox, IsWideEnoughForItsTitle)
{
    QApplication::setApplicationDisplayName("KESTRIX");
    for (const char* szText : {"OK?", "Test starting.", "Communication with KESTRIX not available."}) {
        const std::unique_ptr<QMessageBox> pBox = MessageService::MakeBox(szText, MessageService::OkCancel);
        pBox->show();
        QFont titleFont = pBox->font();
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        EXPECT_EQ(pBox->windowTitle(), "KESTRIX");
        EXPECT_GE(pBox->width(), metrics.horizontalAdvance("KESTRIX") + 10 * metrics.height()) << szText;
        EXPECT_EQ(pBox->text(), szText);
        pBox->close();
    }
}

// Enter takes the safe answer where Yes takes a risk.
TEST(MessageBox, AQuestionWithARiskyYesDefaultsToNo)
{
    const std::unique_ptr<QMessageBox> pBox = MessageService::MakeBox("Test with it?", MessageService::YesNoSafeNo);
    pBox->show();
    QTest::keyClick(pBox.get(), Qt::Key_Return);
    EXPECT_EQ(pBox->result(), QMessageBox::No);
}

} // namespace
