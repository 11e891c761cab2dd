#pragma once

#include <QFrame>
#include <QPoint>
#include <QString>

#include <functional>

class QLabel;
class QMimeData;
class QToolButton;
class BrushStripRowName;

// MIME type of a favourites row being dragged: the library entry id in UTF-8.
inline constexpr char kStrokeBrushPresetMimeType[] = "application/x-zelk-stroke-brush-preset";
// The dragged entry id, or an empty string for other data.
QString presetIdFromMimeData(const QMimeData* data);

// One row of the brush panel's strip: a brush of the shown category or, in
// favourites, one saved preset. Shows the name, a favourite star and a
// rendered preview stroke; reports clicks, star clicks, context menu requests,
// preview width changes and drops of favourites rows through the callbacks the
// panel sets.
class BrushStripRowWidget : public QFrame {
public:
    BrushStripRowWidget(const QString& name, int brushIndex, QWidget* parent = nullptr);

    std::function<void()> onClicked;
    // Takes precedence over onClicked.
    std::function<void(BrushStripRowWidget*, Qt::KeyboardModifiers)> onClickedWithModifiers;
    std::function<void(BrushStripRowWidget*)> onPreviewWidthChanged;
    std::function<void(BrushStripRowWidget*)> onFavoriteToggled;
    std::function<void(BrushStripRowWidget*, const QPoint&)> onContextMenuRequested;
    // (dropped entry id, target row, insert before the target)
    std::function<void(const QString&, BrushStripRowWidget*, bool)> onReorderRequested;

    int brushId() const { return m_brushId; }
    QString entryId() const { return m_entryId; }
    void setEntryId(const QString& id) { m_entryId = id; }
    bool isCurrent() const { return m_current; }
    bool isSelected() const { return m_selected; }
    bool isFavorite() const { return m_favorite; }
    bool isReorderEnabled() const { return m_reorderEnabled; }
    bool dropBefore() const { return m_dropBefore; }
    QToolButton* favoriteButton() const { return m_starButton; }
    QLabel* previewLabel() const { return m_previewLabel; }

    void setFavoriteVisible(bool visible);
    void setFavorite(bool favorite);
    // Only a favourites row (with an entry id) can be dragged and take drops.
    void setReorderEnabled(bool enabled);
    void setCurrent(bool current);
    void setSelected(bool selected);
    // A null pixmap keeps the old preview.
    void setPreviewPixmap(const QPixmap& pixmap);
    int previewWidth() const;
    void showDropIndicator(bool show, bool before);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateStyle();
    void applyLook(int look, int drop);
    bool onStarButton(const QPoint& position) const;
    // The dragged entry id when this row may take it; empty otherwise.
    QString acceptableDropId(const QMimeData* data) const;
    void hideDropIndicator();

    int m_brushId;
    QString m_entryId;
    bool m_current = false;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_favorite = false;
    bool m_reorderEnabled = false;
    bool m_dropBefore = true;
    bool m_dragStarted = false;
    QPoint m_pressPos;
    int m_lastPreviewWidth = 0;
    int m_look = -1;
    // 0 none, 1 before, 2 after.
    int m_drop = 0;
    BrushStripRowName* m_nameLabel = nullptr;
    QLabel* m_previewLabel = nullptr;
    QToolButton* m_starButton = nullptr;
};
