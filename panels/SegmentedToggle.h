#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QStringList>

// A button of 2 to 7 text segments of which exactly one is selected. With two
// segments it is checked exactly while the second one is selected.
class SegmentedToggle : public QAbstractButton {
    Q_OBJECT
    // Colours come from the style sheet.
    Q_PROPERTY(QColor inactiveBackground MEMBER m_inactiveBackground)
    Q_PROPERTY(QColor activeBackground MEMBER m_activeBackground)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor)
    Q_PROPERTY(QColor dividerColor MEMBER m_dividerColor)
    Q_PROPERTY(QColor inactiveText MEMBER m_inactiveText)
    Q_PROPERTY(QColor activeText MEMBER m_activeText)
    Q_PROPERTY(QColor focusBorder MEMBER m_focusBorder)

public:
    explicit SegmentedToggle(QWidget* parent = nullptr);

    int segmentCount() const { return int(m_texts.size()); }
    // Clamped to 2..7; new segments are empty.
    void setSegmentCount(int count);
    void setSegmentText(int index, const QString& text);
    QString segmentText(int index) const { return m_texts.value(index); }
    // Every segment as wide as the widest one.
    void setEqualSegmentWidths(bool equal);
    int currentIndex() const { return m_current; }
    // Clamped to the segments; emits currentIndexChanged when it changes.
    void setCurrentIndex(int index);
    // The segment under a point of the widget, -1 outside.
    int segmentAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A click selects the pressed segment instead of toggling.
    void nextCheckState() override;

private:
    QRect segmentRect(int index) const;
    int naturalWidth(int index) const;

    QStringList m_texts;
    int m_current = 0;
    int m_pressed = -1;
    bool m_equalWidths = false;
    QColor m_inactiveBackground{0x3f, 0x3f, 0x3f};
    QColor m_activeBackground{0x7B, 0x2C, 0xBF};
    QColor m_borderColor{0x11, 0x11, 0x11};
    QColor m_dividerColor{0x59, 0x59, 0x59};
    QColor m_inactiveText{0xe6, 0xe6, 0xe6};
    QColor m_activeText{0xff, 0xff, 0xff};
    QColor m_focusBorder{0xa8, 0x6a, 0xdd};
};
