#pragma once

#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// Outside a ScriptedUser, a message box or modal dialog is a test failure,
// answered at once with Cancel, so no test ever waits for a real user.
inline void RefuseRealDialogs()
{
    MessageService::SetResponder([](const QString& text, MessageService::Buttons) {
        ADD_FAILURE() << "unexpected message " << text.toStdString();
        return MessageService::AnswerCancel;
    });
    ModalRunner::SetRunner([](QDialog& dialog) {
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        return static_cast<int>(QDialog::Rejected);
    });
}

// Stands in for the user at every message box and modal dialog while it
// exists: records the texts shown, gives scripted answers, and acts on
// dialogs with scripted steps. Unscripted dialogs are a test failure, closed
// at once, so nothing ever waits for a real user.
class ScriptedUser
{
public:
    using DialogStep = std::function<int(QDialog& dialog)>;

    ScriptedUser()
    {
        MessageService::SetResponder([this](const QString& text, MessageService::Buttons buttons) {
            messages << text;
            if (!m_answers.empty()) {
                const MessageService::Answer answer = m_answers.front();
                m_answers.pop_front();
                return answer;
            }
            return buttons == MessageService::Ok ? MessageService::AnswerOk : MessageService::AnswerCancel;
        });
        ModalRunner::SetRunner([this](QDialog& dialog) {
            dialogs << dialog.objectName();
            if (m_steps.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                return static_cast<int>(QDialog::Rejected);
            }
            DialogStep step = std::move(m_steps.front());
            m_steps.pop_front();
            return step(dialog);
        });
    }
    ~ScriptedUser() { RefuseRealDialogs(); }
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    void answer(MessageService::Answer answer) { m_answers.push_back(answer); }
    void then(DialogStep step) { m_steps.push_back(std::move(step)); }
    // Presses the named button of the next dialog.
    void press(const QString& buttonName)
    {
        then([buttonName](QDialog& dialog) {
            QPushButton* button = dialog.findChild<QPushButton*>(buttonName);
            if (!button) {
                ADD_FAILURE() << "no button " << buttonName.toStdString();
                return static_cast<int>(QDialog::Rejected);
            }
            button->click();
            return dialog.result();
        });
    }

    QStringList messages;
    QStringList dialogs;

private:
    std::deque<MessageService::Answer> m_answers;
    std::deque<DialogStep> m_steps;
};
