#pragma once

#include <QWidget>

// The recorder's level meter: the last chunk's level as a coloured bar and
// the take's peak as a mark; nothing while the level is negative.
class AudioLevelsDisplay : public QWidget {
    Q_OBJECT

public:
    explicit AudioLevelsDisplay(QWidget* parent = nullptr);

    void setLevels(double level, double peak);
    // Shows nothing until the next levels.
    void reset() { setLevels(-1.0, -1.0); }
    double level() const { return m_level; }
    double peak() const { return m_peak; }

    static QColor barColor(double level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = 0.0;
    double m_peak = 0.0;
};
