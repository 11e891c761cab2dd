#pragma once

#include "library/CategoryLibrary.h"

#include <QPixmap>

class HoverPreview;
class Library;
class LibraryItem;
class QLabel;
class QPushButton;

// A figure in the Figure Library: the twin of a panel item, its icon above
// its name, pointing to the same item file.
class FigureItem : public CategoryItem {
    Q_OBJECT

public:
    explicit FigureItem(QWidget* parent);

    void setName(const QString& name) override;
    void setIcon(const QPixmap& icon);
    QPixmap dragPixmap() const override { return m_icon; }
    // Resting on the twin plays the item's preview pictures, as in the panel.
    HoverPreview& preview() const { return *m_preview; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showPicture(const QPixmap& picture);

    QLabel* m_iconLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    HoverPreview* m_preview = nullptr;
    QPixmap m_icon;
    // The path the preview reads; an item moved or renamed since reads anew.
    QString m_previewPath;
};

// The "Figure Library": the Library panel's items by category, to import,
// move, rename and delete them. It never reads the folders itself: the
// panel hands it a twin of each item and is told every change made here.
class BigLibrary : public CategoryLibrary {
    Q_OBJECT

public:
    // Roots default to the user's library folder and the one beside the program.
    explicit BigLibrary(QWidget* parent = nullptr, QString userRoot = {},
                        QString includedRoot = {});

    void setPanel(Library* panel) { m_panel = panel; }
    using CategoryLibrary::setRoots;

    // The panel's items, all at once; earlier twins go.
    void setItems(const std::vector<LibraryItem*>& items);
    void setCategories(const QStringList& names);
    // A twin of a panel item that just joined.
    void addItem(const LibraryItem* original);
    void removeItem(const QString& path);
    void updateRenamedItem(const QString& oldPath, const QString& newPath, const QString& name);

    QPushButton* importButton() const { return m_importButton; }

public slots:
    void importButtonPressed();

protected:
    CategoryItem* makeItem(const QString& path) override;
    bool refuseChange(CategoryItem* item, ItemChange change) override;
    void itemMoved(CategoryItem* item, const QString& oldPath) override;
    void itemRenamed(CategoryItem* item, const QString& oldPath) override;
    void itemDeleted(const QString& path) override;
    void itemFileRemoved(const QString& path) override;
    void categoryCreated(const QString& folder) override;
    void categoryRenamed(const QString& from, const QString& to,
                         const std::vector<std::pair<QString, QString>>& movedPaths) override;
    void categoryDeleted(const QString& name) override;
    bool takesDroppedFile(const QString& path) const override;
    void importDroppedFile(const QString& path) override;

private:
    FigureItem* twinOf(const LibraryItem* original);

    Library* m_panel = nullptr;
    QPushButton* m_importButton = nullptr;
};
