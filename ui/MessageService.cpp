#include "ui/MessageService.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace {

MessageService::Responder& CurrentResponder()
{
    static MessageService::Responder responder;
    return responder;
}

QMessageBox::StandardButtons ButtonsOf(MessageService::Buttons buttons)
{
    switch (buttons) {
    case MessageService::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageService::YesNo:
    case MessageService::YesNoSafeNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageService::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageService::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// A box that ends without a button pressed (the program quitting under it)
// answers as its escape button would: never OK or Yes to a question.
MessageService::Answer AnswerOf(int button, MessageService::Buttons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageService::AnswerOk;
    case QMessageBox::Yes:
        return MessageService::AnswerYes;
    case QMessageBox::No:
        return MessageService::AnswerNo;
    default:
        break;
    }
    switch (buttons) {
    case MessageService::Ok:
        return MessageService::AnswerOk;
    case MessageService::YesNo:
    case MessageService::YesNoSafeNo:
        return MessageService::AnswerNo;
    case MessageService::OkCancel:
    case MessageService::YesNoCancel:
        break;
    }
    return MessageService::AnswerCancel;
}

// Room in the title bar for the buttons and the icon that window managers
// put beside the title, in heights of a line.
constexpr int kTitleBarLines = 10;

// A box sized for its text alone can be too narrow for its title, which the
// window manager then cuts short.
void FitTitle(QMessageBox& box)
{
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int nWidth = metrics.horizontalAdvance(box.windowTitle()) + kTitleBarLines * metrics.height();
    auto* pGrid = qobject_cast<QGridLayout*>(box.layout());
    if (pGrid)
        pGrid->addItem(new QSpacerItem(nWidth, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), pGrid->rowCount(), 0, 1,
                       pGrid->columnCount());
}

} // namespace

MessageService::Answer MessageService::Show(const QString& strText, Buttons buttons)
{
    if (const Responder& responder = CurrentResponder())
        return responder(strText, buttons);
    return ShowBox(strText, buttons);
}

void MessageService::SetResponder(Responder responder)
{
    CurrentResponder() = std::move(responder);
}

std::unique_ptr<QMessageBox> MessageService::MakeBox(const QString& strText, Buttons buttons)
{
    auto pBox = std::make_unique<QMessageBox>(QApplication::activeWindow());
    pBox->setObjectName(QStringLiteral("messageBox"));
    pBox->setWindowTitle(QApplication::applicationDisplayName());
    pBox->setText(strText);
    pBox->setStandardButtons(ButtonsOf(buttons));
    if (buttons == YesNoSafeNo)
        pBox->setDefaultButton(QMessageBox::No);
    FitTitle(*pBox);
    return pBox;
}

MessageService::Answer MessageService::ShowBox(const QString& strText, Buttons buttons)
{
    // Esc and the close box press the box's escape button: Cancel, No, or OK alone.
    return AnswerOf(MakeBox(strText, buttons)->exec(), buttons);
}
