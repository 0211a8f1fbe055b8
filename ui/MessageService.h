#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

// The program's one way of telling the user something: a modal box with the
// given text and buttons. Tests install a responder that reads the text and
// answers in place of the user, so no real box ever blocks them.
class MessageService
{
public:
    // YesNoSafeNo: No is the default, for questions whose Yes takes a risk.
    enum Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoSafeNo };
    enum Answer { AnswerOk, AnswerCancel, AnswerYes, AnswerNo };

    using Responder = std::function<Answer(const QString& strText, Buttons buttons)>;

    static Answer Show(const QString& strText, Buttons buttons = Ok);
    // An empty responder brings back the real message box.
    static void SetResponder(Responder responder);
    // The box Show shows when no responder answers, not yet shown.
    static std::unique_ptr<QMessageBox> MakeBox(const QString& strText, Buttons buttons);

private:
    static Answer ShowBox(const QString& strText, Buttons buttons);
};
