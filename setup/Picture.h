#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// One of the setting pictures of res/pictures (voltage, frequency, pulse,
// burst_duration, burst_period, test_time), drawn to fit rect.
QLabel* AddPicture(QWidget* pParent, const QString& strName, QRect rect);
