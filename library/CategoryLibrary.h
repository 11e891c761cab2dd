#pragma once

#include "core/MessageRunner.h"

#include <QDialog>
#include <QListWidget>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QMimeData;
class QPushButton;

// One file of a category folder library: a widget that knows its file, its
// display name and its category. A left click chooses it, a drag carries
// its bare path to a category entry or the canvas.
class CategoryItem : public QWidget {
    Q_OBJECT

public:
    explicit CategoryItem(QWidget* parent);

    QString name() const { return m_name; }
    virtual void setName(const QString& name);
    QString path() const { return m_path; }
    // The tooltip always shows the path.
    void setPath(const QString& path);
    // The picture a drag shows.
    virtual QPixmap dragPixmap() const { return {}; }

    // "text/uri-list" holding the bare path, the category as plain text, so
    // a category entry can refuse the item's own category.
    QMimeData* dragData() const;

    bool included = false;
    QString category = QStringLiteral("Uncategorized");

signals:
    void deleteCalled(CategoryItem* item);
    void renameCalled(CategoryItem* item);
    void buttonPressed(const QString& path);

public slots:
    void onDelete(bool ignore = false);
    void onRename(bool ignore = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_name;
    QString m_path;
    QPoint m_pressPos;
    bool m_dragging = false;
};

// The category list of a library dialog: a menu to rename and delete user
// categories, and drops of items onto a category to move them there.
class Categories : public QListWidget {
    Q_OBJECT

public:
    // `suffixes`: the endings (any case) of paths a drop may carry.
    // `isIncluded`: whether a name is a category beside the program.
    Categories(QStringList suffixes, std::function<bool(const QString&)> isIncluded,
               QWidget* parent = nullptr);

    // The entry's user data when it has any, else its text.
    static QString categoryId(const QListWidgetItem* entry);
    bool acceptsPath(const QString& path) const;
    // The category a drop of the data on the entry moves to; empty when
    // refused (no entry, a path of another kind, the item's own category).
    QString dropTarget(const QMimeData* data, const QListWidgetItem* entry) const;

signals:
    void moveItemSignal(const QString& path, const QString& category);
    void deleteCalled(const QString& category);
    void renameCalled(const QString& category);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QStringList m_suffixes;
    std::function<bool(const QString&)> m_isIncluded;
};

// What sets the three library dialogs apart.
struct CategoryLibrarySetup {
    QString userRoot;
    QString includedRoot;
    // Name patterns of the files the scan lists.
    QStringList fileFilters;
    // Path endings a category entry accepts.
    QStringList listSuffixes;
    int columns = 4;
    // The refusal when a category still holds items.
    QString notEmptyMessage;
    // A "thumbs" sub-folder holds thumbnails, never a category.
    bool thumbsFolders = true;
    int rowSpacing = 0;
    int searchWidth = 350;
    // Showing a category also makes its entry current.
    bool selectShownCategory = false;
    // A moved item's category is shown after the move.
    bool followMovedItem = false;
    // Renaming keeps only the last suffix ("a.b.wav" keeps "wav").
    bool keepLastSuffix = false;
    // A new category may not take the name of one beside the program.
    bool newCategoryChecksIncluded = false;
    // Deleting a category beside the program is refused before asking
    // whether it is empty.
    bool deleteChecksIncludedFirst = false;
};

// The design the background, audio and figure libraries share: categories
// on the left, the chosen category's items in a grid on the right, search,
// import, new category and a button opening the user folder. A category is
// a folder below the user root (or the included root beside the program),
// an item a file. The folders are read once; afterwards every operation
// changes the folder and the lists together.
class CategoryLibrary : public QDialog {
    Q_OBJECT

public:
    using NameRunner = std::function<QString(const QString& title)>;
    using QuestionRunner = std::function<bool(const QString& text)>;
    using FilesRunner = std::function<QStringList(const QString& caption, const QString& folder,
                                                  const QString& filter)>;
    struct Runners {
        NameRunner name;
        QuestionRunner question;
        MessageRunner message;
        FilesRunner files;
    };
    // Null members restore the real prompts.
    void setRunners(Runners runners);

    const std::vector<CategoryItem*>& items() const { return m_items; }
    // The items the grid shows, in grid order.
    std::vector<CategoryItem*> shownItems() const;
    QString currentCategory() const { return m_currentCategory; }
    Categories* categoryList() const { return m_categoryList; }
    QLineEdit* searchField() const { return m_searchField; }
    // The category list's texts from the top.
    QStringList categoryTexts() const;
    QString userRoot() const { return m_setup.userRoot; }
    bool isIncludedCategory(const QString& name) const;
    void setRoots(const QString& userRoot, const QString& includedRoot);

public slots:
    void deleteItem(CategoryItem* item);
    void renameItem(CategoryItem* item);
    void search(const QString& text);
    void listItemClicked(QListWidgetItem* entry);
    void moveItem(const QString& path, const QString& category);
    void deleteCategory(const QString& category);
    void renameCategory(const QString& category);
    void newCategory();
    void clearSearch();
    void showLibraryFolder();

protected:
    CategoryLibrary(CategoryLibrarySetup setup, QWidget* parent);

    // Builds the shared widget tree. The top row's own buttons follow the
    // folder button; the caller adds them to `topRow()`.
    void buildFrame(const QString& groupTitle, const QString& searchName,
                    const QString& categoriesName, const QString& folderTip);
    QHBoxLayout* topRow() const { return m_topRow; }
    QPushButton* newCategoryButton() const { return m_newCategoryButton; }
    // The parent `makeItem` gives its items: the grid's own widget, so that
    // laying them out moves none to another parent, which would style each
    // one again.
    QWidget* itemHost() const;

    // Reads both roots once; `makeItem` turns each listed file into an item.
    void scanLibrary();
    virtual CategoryItem* makeItem(const QString& path) = 0;
    // A file about to be moved or renamed (a preview lets go of it).
    virtual void releaseItemFile(const QString& path) { Q_UNUSED(path); }
    // A file moved or renamed along with its item (thumbnails follow).
    virtual void itemFileMoved(const QString& from, const QString& to) {
        Q_UNUSED(from);
        Q_UNUSED(to);
    }
    // A file removed with its item.
    virtual void itemFileRemoved(const QString& path) { Q_UNUSED(path); }
    // A new category folder was made.
    virtual void categoryCreated(const QString& folder) { Q_UNUSED(folder); }
    // Whether an item may not be deleted, renamed or moved; the refusal
    // tells the user why.
    enum class ItemChange { Delete, Rename, Move };
    virtual bool refuseChange(CategoryItem* item, ItemChange change) {
        Q_UNUSED(item);
        Q_UNUSED(change);
        return false;
    }
    // Told after the change, the item already carrying its new path.
    virtual void itemMoved(CategoryItem* item, const QString& oldPath) {
        Q_UNUSED(item);
        Q_UNUSED(oldPath);
    }
    virtual void itemRenamed(CategoryItem* item, const QString& oldPath) {
        Q_UNUSED(item);
        Q_UNUSED(oldPath);
    }
    virtual void itemDeleted(const QString& path) { Q_UNUSED(path); }
    virtual void categoryRenamed(const QString& from, const QString& to,
                                 const std::vector<std::pair<QString, QString>>& movedPaths) {
        Q_UNUSED(from);
        Q_UNUSED(to);
        Q_UNUSED(movedPaths);
    }
    virtual void categoryDeleted(const QString& name) { Q_UNUSED(name); }
    // Files dropped on the dialog: which it takes, and taking one.
    virtual bool takesDroppedFile(const QString& path) const = 0;
    virtual void importDroppedFile(const QString& path) = 0;

    // The first of the dropped files decides; at most 32 are taken.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Refills the category list: "All", "Uncategorized", then the names.
    void fillCategories(const QStringList& names);
    // Drops every item of that path (compared absolute) without laying the
    // grid out again; their widgets go later.
    void forgetItems(const QString& path);

    // Lists an item made for a file, connected as the scan connects them.
    void addItem(CategoryItem* item);
    void hideAll();
    void showCategory(const std::vector<CategoryItem*>& items, const QString& category);
    void moveAllToTop();
    void showAll();
    // Appends a category entry unless one has the name; true when added.
    bool addCategoryEntry(const QString& name);
    void setCurrentCategory(const QString& category) { m_currentCategory = category; }
    // The folder the file dialogs open at.
    QString browseFolder() const;

    void tell(const QString& text) { m_runners.message(text, QString()); }
    bool ask(const QString& text) { return m_runners.question(text); }
    QStringList chooseFiles(const QString& caption, const QString& filter) {
        return m_runners.files(caption, browseFolder(), filter);
    }
    // A name for a file or folder, free of path separators; empty to stop.
    QString askName(const QString& title);
    // A name for a new or renamed category, empty (the user told why) when
    // reserved or taken.
    QString askCategoryName(bool checkIncluded);

private:
    CategoryLibrarySetup m_setup;
    Runners m_runners;
    std::vector<CategoryItem*> m_items;
    QString m_currentCategory = QStringLiteral("All");
    QListWidgetItem* m_allEntry = nullptr;
    Categories* m_categoryList = nullptr;
    QLineEdit* m_searchField = nullptr;
    QGridLayout* m_grid = nullptr;
    QHBoxLayout* m_topRow = nullptr;
    QPushButton* m_newCategoryButton = nullptr;
};

// Whether `path` lies inside `folder`, on canonical paths with a separator,
// so ".../Backgrounds2/x" is not inside ".../Backgrounds".
bool isInsideFolder(const QString& path, const QString& folder);
// `base` + "." + `suffix` in `folder`, else base_1, base_2 ... while taken.
// Returns the path and sets `name` to the base used.
QString freeNameInFolder(const QString& folder, const QString& base, const QString& suffix,
                         QString& name);
