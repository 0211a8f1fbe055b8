#pragma once

#include "report/MandatoryFields.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Report Fields": the report document lacks mandatory header fields. Each
// can be marked "N/A" with the reason the document prints; OK issues the
// document once every field is marked and has its reason. The fields
// themselves are filled in with the Report Header dialog.
class CNotApplicableDlg : public QDialog
{
    Q_OBJECT

public:
    // keys: the missing fields' keys (MandatoryFields::MissingKeys).
    explicit CNotApplicableDlg(const QStringList& keys, QWidget* pParent = nullptr);

    // By field key: why it is not given.
    MandatoryFields::NotApplicable Marks() const;

private:
    void UpdateOk();

    struct Row {
        QString strKey;
        QCheckBox* pMark;
        QLineEdit* pReason;
    };
    QList<Row> m_rows;
    QPushButton* m_pOk = nullptr;
};
