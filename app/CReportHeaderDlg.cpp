/*
 * Builds one line edit for each entry of kTestPropertyFields and turns the edits back into a
 * header on request. The constructor reads each text through the field's member pointer, and
 * Header() writes it back through the same table by index. OK calls Header() too, to check the
 * typed text, and closes the dialog only when no problem is reported.
 */
#include "app/CReportHeaderDlg.h"

#include "ui/MessageService.h"
#include "ui/ValueLabel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void AddShownValue(QFormLayout& form, const TestTimeField& field, int64_t timeTest, const QString& strName)
{
    const QString strLabel = QLatin1String(field.szLabel);
    auto* pValue = new ValueLabel(strLabel + QStringLiteral(" %1"), nullptr);
    pValue->setObjectName(strName);
    pValue->ShowValue(field.Text(timeTest));
    form.addRow(strLabel, pValue);
}

} // namespace

CReportHeaderDlg::CReportHeaderDlg(const CTestProperty& header, QWidget* pParent)
    : QDialog(pParent)
    , m_header(header)
{
    setObjectName(QStringLiteral("reportHeaderDialog"));
    setWindowTitle(QStringLiteral("Report Header"));

    // The form belongs to no widget yet. What is added to it gets the dialog as its parent when
    // addLayout() below takes the form in.
    auto* pForm = new QFormLayout;
    for (const TestPropertyField& field : kTestPropertyFields) {
        auto* pEdit = new QLineEdit(header.*field.pValue);
        pEdit->setObjectName(QLatin1String(field.szKey) + QStringLiteral("Edit"));
        pEdit->setAccessibleName(QLatin1String(field.szLabel));
        pEdit->setMinimumWidth(240);
        pForm->addRow(QLatin1String(field.szLabel), pEdit);
        m_edits << pEdit;
    }
    AddShownValue(*pForm, kTestDateField, header.m_timeTest, QStringLiteral("dateValue"));
    AddShownValue(*pForm, kTestTimeField, header.m_timeTest, QStringLiteral("timeValue"));

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    pButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(pButtons, &QDialogButtonBox::accepted, this, [this] {
        // Refused where typed, so that no listing or report shows it split or reordered.
        if (const QString strProblem = Header().TypedProblem(); !strProblem.isEmpty())
            MessageService::Show(strProblem);
        else
            accept();
    });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    // first() requires a non-empty list, so kTestPropertyFields must have at least one entry.
    m_edits.first()->setFocus();
}

CTestProperty CReportHeaderDlg::Header() const
{
    // Starting from the stored copy brings back the members that have no edit, such as m_timeTest,
    // unchanged.
    CTestProperty header = m_header;
    for (qsizetype i = 0; i < m_edits.size(); ++i)
        header.*kTestPropertyFields[i].pValue = m_edits[i]->text();
    return header;
}
