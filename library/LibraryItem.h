#pragma once

#include <QPixmap>
#include <QPushButton>

#include <functional>

class HoverPreview;

// The most preview pictures an item's hover plays.
inline constexpr int libraryPreviewLimit = 10;
class QLabel;
class QMimeData;

// The icon of a library item: tells its item when the pointer rests on it
// and when it is right-clicked.
class LibraryIconButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

signals:
    void contextMenuClicked(QContextMenuEvent* event);
    void hoverEntered();
    void hoverLeft();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// One figure library item: its icon above its name. A press drags the
// item's path; resting on the icon plays the preview pictures stored in the
// item file, read once off the GUI thread.
class LibraryItem : public QWidget {
    Q_OBJECT

public:
    explicit LibraryItem(QWidget* parent);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString path() const { return m_path; }
    void setPath(const QString& path);
    QPixmap icon() const { return m_icon; }
    void setIcon(const QPixmap& icon);
    LibraryIconButton* iconButton() const { return m_iconButton; }

    // Items beside the program: no menu, never deleted or renamed.
    bool included = false;
    QString category = QStringLiteral("Uncategorized");

    // What a drag of the item carries: its bare path as the "text/uri-list"
    // entry, which the canvas tells apart from a file URL.
    QMimeData* dragData() const;
    // The object a drag starts from (the panel), null for the item itself.
    void setDragSource(QObject* source) { m_dragSource = source; }

    HoverPreview& preview() const { return *m_preview; }

signals:
    void deleteCalled(LibraryItem* item);
    void renameCalled(LibraryItem* item);

public slots:
    void onPressed();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updatePreviewSource();

    LibraryIconButton* m_iconButton = nullptr;
    QLabel* m_nameLabel = nullptr;
    HoverPreview* m_preview = nullptr;
    QString m_path;
    QString m_name;
    QPixmap m_icon;
    QObject* m_dragSource = nullptr;
};
