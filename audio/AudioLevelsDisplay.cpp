/*
 * Paints a level and a peak, each as a fraction of the width, into a fixed-size horizontal meter.
 */
#include "audio/AudioLevelsDisplay.h"

#include <QPainter>

AudioLevelsDisplay::AudioLevelsDisplay(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(300, 20);
}

void AudioLevelsDisplay::setLevels(double level, double peak) {
    if (level == m_level && peak == m_peak)
        return;
    m_level = level;
    m_peak = peak;
    update();
}

QColor AudioLevelsDisplay::barColor(double level) {
    // The bounds are exclusive: exactly 0.5 is already the second colour.
    if (level < 0.5)
        return Qt::green;
    if (level < 0.75)
        return QColor(204, 205, 0);
    if (level < 0.95)
        return QColor(255, 115, 0);
    return Qt::red;
}

void AudioLevelsDisplay::paintEvent(QPaintEvent*) {
    if (m_level < 0.0)
        return;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int levelX = int(w * m_level);
    painter.fillRect(QRect(levelX, 0, w - levelX, h), Qt::black);
    const int peakX = int(w * m_peak);
    if (peakX >= 0) {
        // A peak of 1 would put the line at x 300, just past the last column, so peaks this high
        // get a block at the right end.
        if (m_peak >= 0.995) {
            painter.fillRect(QRect(w - 4, 0, 4, h), Qt::red);
        } else {
            painter.setPen(QColor(64, 64, 64));
            painter.drawLine(peakX, 0, peakX, h);
        }
    }
    // Painted last, so the bar covers a peak mark to the left of its end.
    painter.fillRect(QRect(0, 0, levelX, h), barColor(m_level));
}
