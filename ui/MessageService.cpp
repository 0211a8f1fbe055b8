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
    case MessageService::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageService::Ok:
        break;
    }
    return QMessageBox::Ok;
}

MessageService::Answer AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MessageService::AnswerYes;
    case QMessageBox::No:
        return MessageService::AnswerNo;
    case QMessageBox::Cancel:
        return MessageService::AnswerCancel;
    default:
        return MessageService::AnswerOk;
    }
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
    // Esc and the close box press the box's escape button: Cancel, or OK alone.
    return AnswerOf(box.exec());
}
