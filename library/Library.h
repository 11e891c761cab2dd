#pragma once

#include "core/MessageRunner.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class BigLibrary;
class LibraryItem;
struct LibraryItemContent;
class QPushButton;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QToolButton;

// The Library panel: the figure library by category, searchable, as item
// files below the user's library folder and the one beside the program.
// Items are dragged onto the canvas to place them.
class Library : public QWidget {
    Q_OBJECT

public:
    explicit Library(QWidget* parent = nullptr);
    ~Library() override;

    // The folder beside the program and the user's folder; loadItems reads them.
    void setRoots(const QString& includedRoot, const QString& userRoot);
    QString userRoot() const { return m_userRoot; }
    // Reads both roots: one item per ".vxlib" file, one category per folder,
    // after the built-in stick figure, which is there from the first start.
    void loadItems();
    // An item of the panel for a ".vxlib" file: its picture is the file's
    // cover, else the first thumbnail its body stores, else its initial.
    // Null for a missing file or any other suffix. Placing an item reads its
    // content when it is dropped, never here.
    LibraryItem* loadItem(const QString& path, QWidget* parent);
    // The add button runs the "save_library" command and shows its tooltip.
    void connectAddButton();

    // Empties the search field when it holds text.
    void clearSearch();
    QLineEdit* searchField() const { return m_search; }
    QComboBox* categoryBox() const { return m_categoryBox; }
    QToolButton* addButton() const { return m_addButton; }
    QPushButton* manageButton() const { return m_manageButton; }
    // The Figure Library dialog, made at its first use and kept for the
    // panel's life; it starts from the items the panel holds then.
    BigLibrary* bigLibrary();
    void manageLibrary();
    const std::vector<LibraryItem*>& items() const { return m_items; }
    // The items the grid shows, in grid order.
    std::vector<LibraryItem*> shownItems() const;

    // Asks for library files and imports each.
    void importToLibrary(bool ignore = false);
    // Copies an item file into the user folder under a free name and lists
    // it; false when it holds no library item or could not be copied.
    bool importFile(const QString& path);
    // Lists a file just written into a library folder.
    void addSavedItem(const QString& path);
    // The listed item of a path (as a drag carries it); null for any other
    // path, so a drop never reads a file the library does not hold.
    LibraryItem* itemOfPath(const QString& path) const;

    void deleteItem(LibraryItem* item);
    void renameItem(LibraryItem* item);
    void search(const QString& text);
    void showCategory(const QString& category);

    // Changes made in the Figure Library dialog, already done on disk.
    void addCategory(const QString& name);
    void removeCategory(const QString& name);
    void renameCategory(const QString& from, const QString& to);
    void replaceItemPath(const QString& oldPath, const QString& newPath);
    void updateMovedItem(const QString& oldPath, const QString& newPath, const QString& category);
    void removeItem(const QString& path);
    void updateRenamedItem(const QString& oldPath, const QString& newPath, const QString& name);

    // Tests replace the prompts; null restores the real ones.
    using NameRunner = std::function<QString(const QString& title)>;
    using QuestionRunner = std::function<bool(const QString& text)>;
    using FilesRunner = std::function<QStringList(const QString& folder)>;
    void setRunners(NameRunner name, QuestionRunner question, MessageRunner message,
                    FilesRunner files);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lists an item read by loadItem under the category; false for none.
    bool addItem(LibraryItem* item, const QString& category, bool included);
    void scanRoot(const QString& root, bool included);
    LibraryItem* makeItem(const QString& path, const QString& name, const QPixmap& icon,
                          QWidget* parent);
    LibraryItem* stickFigureItem(QWidget* parent);
    void updateCategoryList();
    void showItems(std::vector<LibraryItem*> items, const QString& category);
    void clearGrid();
    void tell(const QString& text);
    // A picture drawn from an item's frames makes the offscreen renderer's
    // context, which costs the start as much again: it waits until the panel
    // is shown, or the Figure Library window is made, whichever comes first.
    struct UndrawnIcon;
    void drawIconLater(LibraryItem* item, const LibraryItemContent& content);
    void drawUndrawnIcons();

    QLineEdit* m_search = nullptr;
    QComboBox* m_categoryBox = nullptr;
    QToolButton* m_addButton = nullptr;
    QPushButton* m_manageButton = nullptr;
    BigLibrary* m_bigLibrary = nullptr;
    QWidget* m_gridHost = nullptr;
    QGridLayout* m_grid = nullptr;
    std::vector<LibraryItem*> m_items;
    QStringList m_categories;
    QString m_currentCategory;
    QString m_includedRoot;
    QString m_userRoot;
    NameRunner m_askName;
    QuestionRunner m_ask;
    MessageRunner m_tell;
    FilesRunner m_chooseFiles;
    std::vector<UndrawnIcon> m_undrawnIcons;
};
