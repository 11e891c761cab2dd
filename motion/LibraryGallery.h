#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

class QScrollArea;

// A row handed to the gallery; a negative id makes it a section header.
struct LibraryGalleryEntry {
    int id = -1;
    QString title;
    QString badge;
    QString tooltip;
    float duration = 0.0f;
};

struct LibraryGalleryItem {
    int id = -1;
    QString title;
    QString badge;
    QString tooltip;
    bool isHeader = false;
    bool hidden = false;
    float duration = 0.0f;
    std::vector<QPixmap> thumbnails;
};

struct LibraryGalleryCell {
    int itemIndex = -1;
    QRect cellRect;
    QRect thumbRect;
    // A header's whole rectangle.
    QRect labelRect;
    bool isHeader = false;
};

// The poses or actions of the motion library as cards, four to a row, with
// animated stick-figure thumbnails under section headers. Its height is its
// content's; it scrolls only through its scroll area.
class LibraryGallery : public QWidget {
    Q_OBJECT

public:
    explicit LibraryGallery(QWidget* parent = nullptr);

    void setEntries(const std::vector<LibraryGalleryEntry>& entries);
    void setThumbnails(int id, std::vector<QPixmap>& pixmaps);
    void setBadge(int id, const QString& badge);
    void setTooltip(int id, const QString& tooltip);
    void setFilter(const QString& text);
    void setCurrentId(int id);
    int currentId() const { return m_currentId; }
    // Moves the thumbnail clock by the wall time since the last tick times
    // the rate; a first tick or a gap over half a second only restarts it.
    void advanceAnimation(double rate);

    std::vector<LibraryGalleryCell> layoutCells(int width) const;
    int contentHeight(int width) const;
    const std::vector<LibraryGalleryItem>& items() const { return m_items; }
    double animationClock() const { return m_animationClock; }
    // The thumbnail a card shows at the clock.
    static int thumbnailIndex(const LibraryGalleryItem& item, double clock);

signals:
    void currentIndexChanged(int index);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFilter();
    void updateHeight();
    void select(int id, bool notify);
    int cardAt(const QPoint& point) const;

    std::vector<LibraryGalleryItem> m_items;
    QString m_filterText;
    int m_currentId = -1;
    double m_animationClock = 0.0;
    qint64 m_lastTickMs = -1;
    int m_fixedHeight = -1;
};

// The scroll area a gallery lives in.
void setupGalleryScrollArea(QScrollArea* area);
