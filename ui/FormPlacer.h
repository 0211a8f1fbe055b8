#pragma once

#include "ui/DialogUnits.h"

#include <QRect>
#include <QString>
#include <span>

class QLabel;
class ValueLabel;
class QWidget;

// Puts the controls of a form where its design places them, in dialog units,
// so the form keeps its arrangement at any font size.
class FormPlacer
{
public:
    // A caption; a unit that follows its caption ("[ms]") moves right when
    // the caption before it is wider than designed.
    struct Caption {
        const char* text;
        QRect rect;
        bool followsCaption = false;
    };
    // A picture of the resources' pictures folder, by name.
    struct Picture {
        const char* name;
        QRect rect;
    };

    explicit FormPlacer(QWidget& form);

    QRect Rect(QRect rectUnits) const;
    // Gives the widget its place on the form and its name.
    void Place(QWidget* pWidget, QRect rectUnits, const QString& strName) const;
    QLabel* AddLabel(const QString& strText, QRect rectUnits, const QString& strName = {}) const;
    // A label for a value; strAccessibleName holds %1 where the value goes.
    ValueLabel* AddValueLabel(const QString& strAccessibleName, QRect rectUnits, const QString& strName) const;
    void AddCaptions(std::span<const Caption> captions) const;
    void AddPictures(std::span<const Picture> pictures) const;
    QLabel* AddPicture(const QString& strResource, QRect rectUnits, const QString& strName) const;

    // Single-line texts take the room they need beyond their designed width,
    // so a wider font never cuts them.
    static void FitWidth(QLabel* pLabel);

    const DialogUnits& Units() const { return m_units; }

private:
    void PlaceLabel(QLabel* pLabel, QRect rectUnits, const QString& strName) const;

    QWidget& m_form;
    DialogUnits m_units;
};
