#pragma once

#include "records/RunRecord.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// "Amendment": a change to a step that has ended, or to a run that has
// ended, is made by a person of the lab's list, for a reason. Run it, and
// read Amender() when it ends with OK.
class CAmendDlg : public QDialog
{
    Q_OBJECT

public:
    // strWhat: what is changed; strDefault: the person chosen first (the
    // run's operator). Without bReason it asks for the person only.
    CAmendDlg(const QString& strWhat, const QStringList& people, const QString& strDefault, QWidget* pParent = nullptr,
              bool bReason = true);

    RunRecord::Amender Amender() const;
    void accept() override;

private:
    QComboBox* m_pBy = nullptr;
    QLineEdit* m_pReason = nullptr;
};
