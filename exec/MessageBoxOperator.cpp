/*
 * Puts questions and messages in message boxes; any answer but OK counts as refusal.
 */
#include "exec/MessageBoxOperator.h"

#include "ui/MessageService.h"

bool MessageBoxOperator::Confirm(const QString& strText)
{
    return MessageService::Show(strText, MessageService::OkCancel) == MessageService::AnswerOk;
}

void MessageBoxOperator::Tell(const QString& strText)
{
    MessageService::Show(strText);
}
