/*
 * Builds and places a form's labels and pictures from dialog units, converted with the form's font
 * as it was at construction. New widgets are children of the form, which owns them. Names and
 * geometry are set in Place; labels also pass through PlaceLabel for plain text and height, and
 * captions through FitWidth.
 */
#include "ui/FormPlacer.h"

#include "ui/ValueLabel.h"

#include <QIcon>
#include <QLabel>
#include <QWidget>
#include <algorithm>

FormPlacer::FormPlacer(QWidget& form)
    : m_form(form)
    , m_units(form.font())
{
}

QRect FormPlacer::Rect(QRect rectUnits) const
{
    return m_units.Rect(rectUnits.x(), rectUnits.y(), rectUnits.width(), rectUnits.height());
}

void FormPlacer::Place(QWidget* pWidget, QRect rectUnits, const QString& strName) const
{
    pWidget->setObjectName(strName);
    pWidget->setGeometry(Rect(rectUnits));
}

QLabel* FormPlacer::AddLabel(const QString& strText, QRect rectUnits, const QString& strName) const
{
    auto* pLabel = new QLabel(strText, &m_form);
    PlaceLabel(pLabel, rectUnits, strName);
    return pLabel;
}

ValueLabel* FormPlacer::AddValueLabel(const QString& strAccessibleName, QRect rectUnits, const QString& strName) const
{
    auto* pLabel = new ValueLabel(strAccessibleName, &m_form);
    PlaceLabel(pLabel, rectUnits, strName);
    return pLabel;
}

void FormPlacer::PlaceLabel(QLabel* pLabel, QRect rectUnits, const QString& strName) const
{
    Place(pLabel, rectUnits, strName);
    // Set before the height is measured, since the size hint depends on the format; markup
    // characters show as written.
    pLabel->setTextFormat(Qt::PlainText);
    // The designed boxes are tight; a little more height keeps descenders whole.
    pLabel->resize(pLabel->width(), std::max(pLabel->height(), pLabel->sizeHint().height()));
}

void FormPlacer::AddCaptions(std::span<const Caption> captions) const
{
    const QLabel* pPrevious = nullptr;
    // With the previous right edge at 107 and X(2) worth 4 pixels, a following unit designed at
    // 100 moves to 111, while one designed at 120 stays.
    for (const Caption& caption : captions) {
        QLabel* pLabel = AddLabel(QLatin1String(caption.text), caption.rect);
        // Fitted first, because the next caption may be placed from this one's right edge.
        FitWidth(pLabel);
        if (caption.followsCaption && pPrevious)
            pLabel->move(std::max(pLabel->x(), pPrevious->geometry().right() + m_units.X(2)), pLabel->y());
        pPrevious = pLabel;
    }
}

void FormPlacer::AddPictures(std::span<const Picture> pictures) const
{
    for (const Picture& picture : pictures) {
        const QString strName = QLatin1String(picture.name);
        AddPicture(QStringLiteral(":/pictures/%1.svg").arg(strName), picture.rect, strName + QStringLiteral("Picture"));
    }
}

QLabel* FormPlacer::AddPicture(const QString& strResource, QRect rectUnits, const QString& strName) const
{
    auto* pPicture = new QLabel(&m_form);
    Place(pPicture, rectUnits, strName);
    // The pixmap is asked for at the label's size, so Place has to come first.
    pPicture->setPixmap(QIcon(strResource).pixmap(pPicture->size()));
    return pPicture;
}

void FormPlacer::FitWidth(QLabel* pLabel)
{
    // A wrapping label keeps its width, as its text can grow downwards instead.
    if (!pLabel->wordWrap())
        pLabel->resize(std::max(pLabel->minimumWidth(), pLabel->sizeHint().width()), pLabel->height());
}
