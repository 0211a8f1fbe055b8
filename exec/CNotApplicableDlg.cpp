/*
 * Builds one row per missing key, a check box and a reason, and enables OK only when the whole
 * list is dealt with. Marks holds the single test of a finished row, and UpdateOk compares its
 * size with the number of rows after each tick or edit. The caller can therefore read Marks after
 * OK and find a reason for each key.
 */
#include "exec/CNotApplicableDlg.h"

#include "records/CTestProperty.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CNotApplicableDlg::CNotApplicableDlg(const QStringList& keys, QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("notApplicableDialog"));
    setWindowTitle(QStringLiteral("Report Fields"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("The report needs these fields of the report header. Fill them in "
                                                 "with Report Header..., or mark them N/A with a reason:"),
                                  this));
    auto* pGrid = new QGridLayout;
    for (const QString& strKey : keys) {
        const QString strLabel = QLatin1String(TestPropertyFieldOf(strKey.toStdString()).szLabel);
        auto* pMark = new QCheckBox(QStringLiteral("%1 N/A").arg(strLabel), this);
        pMark->setObjectName(strKey + QStringLiteral("NotApplicable"));
        auto* pReason = new QLineEdit(this);
        pReason->setObjectName(strKey + QStringLiteral("Reason"));
        pReason->setAccessibleName(QStringLiteral("%1 N/A reason").arg(strLabel));
        pReason->setPlaceholderText(QStringLiteral("reason"));
        pReason->setMinimumWidth(240);
        pReason->setEnabled(false);
        // Unticking disables the reason but keeps its text, so ticking again brings it back. Both
        // signals end in UpdateOk, which uses m_pOk; that is set only after this loop, so nothing
        // in the loop may fire them.
        connect(pMark, &QCheckBox::toggled, pReason, [this, pReason](bool bChecked) {
            pReason->setEnabled(bChecked);
            if (bChecked)
                pReason->setFocus();
            UpdateOk();
        });
        connect(pReason, &QLineEdit::textChanged, this, &CNotApplicableDlg::UpdateOk);
        const int nRow = pGrid->rowCount();
        pGrid->addWidget(pMark, nRow, 0);
        pGrid->addWidget(pReason, nRow, 1);
        m_rows.append({strKey, pMark, pReason});
    }
    pLayout->addLayout(pGrid);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = pButtons->button(QDialogButtonBox::Ok);
    m_pOk->setObjectName(QStringLiteral("okButton"));
    pButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    // Sets the starting state: disabled while there are rows to fill in, enabled when the key list
    // is empty, as 0 equals 0.
    UpdateOk();
    if (!m_rows.isEmpty())
        m_rows.first().pMark->setFocus();
}

MandatoryFields::NotApplicable CNotApplicableDlg::Marks() const
{
    MandatoryFields::NotApplicable marks;
    for (const Row& row : m_rows) {
        // A ticked row whose reason is blank or only spaces does not count, so it holds OK back.
        if (row.pMark->isChecked() && !row.pReason->text().trimmed().isEmpty())
            marks.insert(row.strKey, row.pReason->text().trimmed());
    }
    return marks;
}

void CNotApplicableDlg::UpdateOk()
{
    m_pOk->setEnabled(Marks().size() == m_rows.size());
}
