#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QList>

// A row of two to six mutually exclusive segments drawn as one rounded bar;
// each shows a text, an icon or both. With two segments it is also a
// checkable button, checked exactly while segment 1 is current.
class SegmentedToggle : public QAbstractButton {
    Q_OBJECT
    // Unset (invalid) colours fall back to the palette; the style sheet sets
    // all seven.
    Q_PROPERTY(QColor inactiveBackgroundColor READ inactiveBackgroundColor WRITE
                   setInactiveBackgroundColor)
    Q_PROPERTY(
        QColor activeBackgroundColor READ activeBackgroundColor WRITE setActiveBackgroundColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor dividerColor READ dividerColor WRITE setDividerColor)
    Q_PROPERTY(QColor inactiveTextColor READ inactiveTextColor WRITE setInactiveTextColor)
    Q_PROPERTY(QColor activeTextColor READ activeTextColor WRITE setActiveTextColor)
    Q_PROPERTY(QColor focusBorderColor READ focusBorderColor WRITE setFocusBorderColor)

public:
    explicit SegmentedToggle(QWidget* parent = nullptr);

    int segmentCount() const { return int(m_segments.size()); }
    // Clamped to 2..6; new segments are empty. The current index is clamped
    // without notification.
    void setSegmentCount(int count);
    void setSegmentText(int index, const QString& text);
    QString segmentText(int index) const;
    void setSegmentIcon(int index, const QIcon& icon);
    int currentIndex() const { return m_current; }
    // Clamped to the segments; emits currentIndexChanged when it changes.
    void setCurrentIndex(int index);
    void setIconSize(const QSize& size);
    void setEqualSegmentWidths(bool equal);
    void setHorizontalPadding(int padding);
    // Negative: automatic.
    void setVerticalPadding(int padding);

    // The segments' widths sharing a total width.
    QList<int> segmentWidths(int totalWidth) const;
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QColor inactiveBackgroundColor() const { return m_inactiveBackground; }
    QColor activeBackgroundColor() const { return m_activeBackground; }
    QColor borderColor() const { return m_border; }
    QColor dividerColor() const { return m_divider; }
    QColor inactiveTextColor() const { return m_inactiveText; }
    QColor activeTextColor() const { return m_activeText; }
    QColor focusBorderColor() const { return m_focusBorder; }
    void setInactiveBackgroundColor(const QColor& color);
    void setActiveBackgroundColor(const QColor& color);
    void setBorderColor(const QColor& color);
    void setDividerColor(const QColor& color);
    void setInactiveTextColor(const QColor& color);
    void setActiveTextColor(const QColor& color);
    void setFocusBorderColor(const QColor& color);

signals:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void checkStateSet() override;

private:
    struct Segment {
        QString text;
        QIcon icon;
    };

    int naturalWidth(int index) const;
    // The bar's outline rectangle.
    QRectF frame() const;
    void paintSegment(QPainter& painter, int index, const QColor& textColor);
    void setColor(QColor& stored, const QColor& color);
    void relayout();

    QList<Segment> m_segments;
    int m_current = 0;
    QSize m_iconSize{16, 16};
    int m_cornerRadius = 6;
    bool m_equalWidths = false;
    int m_horizontalPadding = 8;
    int m_verticalPadding = -1;
    QColor m_inactiveBackground;
    QColor m_activeBackground;
    QColor m_border;
    QColor m_divider;
    QColor m_inactiveText;
    QColor m_activeText;
    QColor m_focusBorder;
};
