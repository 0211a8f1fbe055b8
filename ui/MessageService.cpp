#include "ui/MessageService.h"

#include <QApplication>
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
        return MessageService::AnswerNo;
    case MessageService::OkCancel:
    case MessageService::YesNoCancel:
        break;
    }
    return MessageService::AnswerCancel;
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

MessageService::Answer MessageService::ShowBox(const QString& strText, Buttons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(strText);
    box.setStandardButtons(ButtonsOf(buttons));
    // Esc and the close box press the box's escape button: Cancel, No, or OK alone.
    return AnswerOf(box.exec(), buttons);
}
