/*
 * Shows library items in a two-column grid with a search field and a category box, and opens a
 * separate window to manage them. Items come from .vxlib files below an included root and the
 * user's root, plus one built-in figure. m_items is the full list, and the grid is a view that is
 * emptied and refilled from it. Once the managing window exists, items added, renamed or deleted
 * here are reported to it, with the path identifying the item. Covers that files lack are drawn
 * later from a queue.
 */
#include "library/Library.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "geometry/AppRelativePath.h"
#include "geometry/Utilities.h"
#include "library/BigLibrary.h"
#include "library/ItemNameDialog.h"
#include "library/LibraryItem.h"
#include "library/LibraryItemContent.h"
#include "library/LibraryService.h"
#include "project/ProjectContainer.h"
#include "widgets/DesktopLinks.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These are both the texts of the category box and the values showItems and the items compare
// with. Translating one side alone would make the comparison fail and leave the grid empty.
const QString all = QStringLiteral("All");
const QString uncategorized = QStringLiteral("Uncategorized");

// An item file without a stored cover shows its initial on a plain card.
QPixmap placeholderIcon(const QString& name) {
    // The card leaves a 6 pixel margin on each side: 6 + 148 = 154 of 160.
    QPixmap pixmap(160, 160);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 90, 96));
    painter.drawRoundedRect(QRectF(6, 6, 148, 148), 12, 12);
    QFont font = painter.font();
    font.setPixelSize(72);
    painter.setFont(font);
    painter.setPen(QColor(230, 230, 235));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, name.left(1).toUpper());
    return pixmap;
}

// Whether a path lies inside a folder: compared on canonical paths with a
// separator, so ".../Library2/x" is not inside ".../Library".
bool isInside(const QString& path, const QString& folder) {
    // A canonical path is empty when the file or folder doesn't exist, so a missing one counts as
    // outside. Symbolic links are resolved first, so a link is judged by where it leads.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    return !canonicalFolder.isEmpty() && !canonicalPath.isEmpty() &&
           canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// Names that differ only in case compare as equal, and std::sort gives no fixed order between
// those.
bool byLowerName(const LibraryItem* a, const LibraryItem* b) {
    return a->name().toLower() < b->name().toLower();
}

} // namespace

// The item may be deleted while it waits for its cover; the QPointer then reads null. The content
// is kept as a copy because the drawing needs its frames, image groups and clips.
struct Library::UndrawnIcon {
    QPointer<LibraryItem> item;
    LibraryItemContent content;
};

// Builds the widgets and sets the default roots, but reads no files: the list stays empty until
// loadItems runs.
Library::Library(QWidget* parent)
    : QWidget(parent)
    , m_includedRoot(appRelativePath(QStringLiteral("Library")))
    , m_userRoot(userLibraryFolder()) {
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setContentsMargins(5, 0, 0, 0);
    setAccessibleName(tr("Library panel"));
    setAccessibleDescription(tr("Search, browse, and manage library items."));

    auto* box = new QGroupBox(tr("Library"), this);
    m_search = new QLineEdit(box);
    m_search->setPlaceholderText(tr("Search..."));
    m_search->setAccessibleName(tr("Library search"));
    m_search->setClearButtonEnabled(true);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the panel lands in the search field.
    setFocusProxy(m_search);
    auto* clear = new QPushButton(tr("Clear"), box);
    auto* folder = new QPushButton(box);
    folder->setIcon(QIcon(QStringLiteral(":/Resources/folder.svg")));
    folder->setIconSize(QSize(18, 18));
    folder->setFixedSize(24, 24);
    folder->setContentsMargins(2, 2, 2, 2);
    folder->setToolTip(tr("Show Library Folder"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search, 5);
    searchRow->addWidget(clear);
    searchRow->addWidget(folder);

    m_categoryBox = new QComboBox(box);
    m_categoryBox->setAccessibleName(tr("Library category"));
    m_addButton = new QToolButton(box);
    m_addButton->setObjectName(QStringLiteral("LibraryAddButton"));
    m_addButton->setIcon(QIcon(QStringLiteral(":/Resources/plus.svg")));
    m_addButton->setIconSize(QSize(12, 12));
    m_addButton->setFixedSize(22, 22);
    m_addButton->setFocusPolicy(Qt::NoFocus);
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setToolTip(tr("Add Figure to Library"));
    m_addButton->setAccessibleName(tr("Add to Library"));
    m_manageButton = new QPushButton(tr("Manage"), box);
    m_manageButton->setContentsMargins(0, 0, 0, 0);
    m_manageButton->setStyleSheet(QStringLiteral("padding: 4 8;"));
    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(m_categoryBox, 400);
    categoryRow->addWidget(m_manageButton);
    categoryRow->addWidget(m_addButton);

    auto* scroll = new QScrollArea(box);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->verticalScrollBar()->setObjectName(QStringLiteral("LevelStripScrollBar"));
    // The grid's host follows the width of the scroll area, and the equal stretch of the two
    // columns shares that width between them.
    scroll->setWidgetResizable(true);
    m_gridHost = new QWidget(scroll);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setAlignment(Qt::AlignTop);
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    scroll->setWidget(m_gridHost);

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(searchRow);
    boxLayout->addLayout(categoryRow);
    boxLayout->addWidget(scroll, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 5, 0);
    layout->addWidget(box);

    connect(m_search, &QLineEdit::textChanged, this, &Library::search);
    connect(clear, &QPushButton::pressed, this, &Library::clearSearch);
    connect(folder, &QPushButton::pressed, this, [this] { openLocalPathOrUrl(m_userRoot); });
    // Fires on program changes to the box as well, which is why code that refills or resets the
    // box blocks its signals.
    connect(m_categoryBox, &QComboBox::currentTextChanged, this, &Library::showCategory);
    connect(m_manageButton, &QPushButton::pressed, this, &Library::manageLibrary);
    // Four nulls install the real prompts, so the runners can be called from here on.
    setRunners(nullptr, nullptr, nullptr, nullptr);
}

Library::~Library() {
    // The window has no parent that would delete it, so the panel does. It may never have been
    // opened; deleting null does nothing.
    delete m_bigLibrary;
}

// Creates the window on first use and hands it the current lists. Until then the other methods
// skip their reports to it, since this first handover already includes those changes.
BigLibrary* Library::bigLibrary() {
    if (!m_bigLibrary) {
        // Waiting covers are drawn first, so the items handed over below already carry them.
        drawUndrawnIcons();
        // Without a parent: it is a window of its own, modal over the program.
        m_bigLibrary = new BigLibrary(nullptr, m_userRoot, m_includedRoot);
        m_bigLibrary->setPanel(this);
        m_bigLibrary->setItems(m_items);
        m_bigLibrary->setCategories(m_categories);
    }
    return m_bigLibrary;
}

void Library::manageLibrary() {
    bigLibrary()->show();
}

// Each call replaces all four runners. A null argument restores the real prompt for its place, so
// passing just a message runner also resets the other three.
void Library::setRunners(NameRunner name, QuestionRunner question, MessageRunner message,
                         FilesRunner files) {
    m_askName = name ? std::move(name) : NameRunner([](const QString& title) {
        return askItemName(title, Library::tr("Name: "));
    });
    m_ask = question ? std::move(question) : QuestionRunner([this](const QString& text) {
        return QMessageBox::question(parentWidget(), tr("Vexlora"), text,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    });
    m_tell = message ? std::move(message) : MessageRunner(showPlainMessageBox);
    m_chooseFiles = files ? std::move(files) : FilesRunner([](const QString& folder) {
        return QFileDialog::getOpenFileNames(nullptr, QStringLiteral("Add Library Files"), folder,
                                             QStringLiteral("Library Files(*.vxlib)"));
    });
}

void Library::tell(const QString& text) {
    m_tell(text, QString());
}

// Stores the roots without reading them; the listed items stay until loadItems runs again. The
// window takes the two roots in the opposite order.
void Library::setRoots(const QString& includedRoot, const QString& userRoot) {
    m_includedRoot = includedRoot;
    m_userRoot = userRoot;
    if (m_bigLibrary)
        m_bigLibrary->setRoots(userRoot, includedRoot);
}

// Needs the save_library command to be registered already; otherwise the button keeps the
// constructor's tooltip and a click does nothing. Call it once, since a second call would connect
// the click again and trigger the command twice.
void Library::connectAddButton() {
    QAction* save = Commands::instance()->find(QStringLiteral("save_library"));
    if (!save)
        return;
    m_addButton->setToolTip(save->toolTip());
    connect(m_addButton, &QToolButton::clicked, save, &QAction::trigger);
    connect(save, &QAction::changed, m_addButton,
            [this, save] { m_addButton->setToolTip(save->toolTip()); });
}

// Returns null for a file that yields no frames. addItem refuses null, so the scan passes over
// such files without a check of its own.
LibraryItem* Library::loadItem(const QString& path, QWidget* parent) {
    const LibraryItemContent content = ::loadItem(path, true);
    if (content.frames.empty())
        return nullptr;
    LibraryItem* item = makeItem(path, content.name, content.icon, parent);
    // A file without a cover (written elsewhere) shows its first frame.
    if (content.icon.width() <= 0)
        drawIconLater(item, content);
    return item;
}

// Picks the moment to draw. With the managing window open it happens at once, in a visible panel
// when control returns to the event loop, and otherwise the entry waits for showEvent or
// bigLibrary. A scan may start many timers; the first empties the queue and the later ones find
// nothing.
void Library::drawIconLater(LibraryItem* item, const LibraryItemContent& content) {
    m_undrawnIcons.push_back({item, content});
    if (m_bigLibrary)
        drawUndrawnIcons();
    else if (isVisible())
        QTimer::singleShot(0, this, &Library::drawUndrawnIcons);
}

void Library::drawUndrawnIcons() {
    // The queue is taken out before the loop, so an entry added during drawing goes into a new
    // queue and can't disturb the iteration.
    for (UndrawnIcon& undrawn : std::exchange(m_undrawnIcons, {})) {
        if (!undrawn.item)
            continue;
        const QImage icon = Hub::instance()->libraries().itemIcon(
            undrawn.content.frames, undrawn.content.imageGroups, undrawn.content.clips);
        // When no image results, the placeholder stays.
        if (!icon.isNull())
            undrawn.item->setIcon(QPixmap::fromImage(icon));
    }
}

void Library::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the window is mapped, not while it is being shown.
    if (!m_undrawnIcons.empty())
        QTimer::singleShot(0, this, &Library::drawUndrawnIcons);
}

LibraryItem* Library::makeItem(const QString& path, const QString& name, const QPixmap& icon,
                               QWidget* parent) {
    auto* item = new LibraryItem(parent);
    // Items start hidden because their parent may already be visible; showItems shows those it
    // lays out.
    item->hide();
    item->setFixedSize(100, 120);
    item->setPath(path);
    item->setName(name);
    item->setIcon(icon.width() > 0 ? icon : placeholderIcon(name));
    item->setDragSource(this);
    return item;
}

// The default figure has no file: placing the path "zelk" builds it.
LibraryItem* Library::stickFigureItem(QWidget* parent) {
    // The empty pixmap passed below gives a placeholder first, and the queued drawing then
    // replaces it with the real figure.
    LibraryItemContent content;
    content.frames.emplace_back().figures.push_back(
        Hub::instance()->utilities->buildDefaultFigure());
    LibraryItem* item = makeItem(QStringLiteral("zelk"), tr("Stick Figure"), QPixmap(), parent);
    drawIconLater(item, content);
    return item;
}

// Accepts the result of loadItem directly and returns false for null. On success the new item is
// the last in m_items, which callers rely on when they pass m_items.back() to the window. The grid
// is not refreshed here.
bool Library::addItem(LibraryItem* item, const QString& category, bool included) {
    if (!item)
        return false;
    item->category = category;
    item->included = included;
    m_items.push_back(item);
    connect(item, &LibraryItem::deleteCalled, this, &Library::deleteItem);
    connect(item, &LibraryItem::renameCalled, this, &Library::renameItem);
    return true;
}

void Library::scanRoot(const QString& root, bool included) {
    // An empty path would make QDir mean the current directory, and its contents would be listed
    // as items.
    if (root.isEmpty())
        return;
    const QDir folder(root);
    const QStringList filter{QStringLiteral("*.vxlib")};
    // Goes one level deep: "Animals/cat.vxlib" below the root gets the category "Animals", and
    // "cat.vxlib" directly in it is uncategorized. A folder without items still becomes a
    // category.
    for (const QString& category : folder.entryList(QDir::AllDirs | QDir::NoDotAndDotDot)) {
        const QDir sub(folder.filePath(category));
        for (const QString& file : sub.entryList(filter, QDir::Files))
            addItem(loadItem(sub.filePath(file), m_gridHost), category, included);
        m_categories.append(category);
    }
    for (const QString& file : folder.entryList(filter, QDir::Files))
        addItem(loadItem(folder.filePath(file), m_gridHost), uncategorized, included);
}

void Library::loadItems() {
    // The old items leave the grid now: deleted later, they would still be
    // laid out and shown over the new ones until then.
    clearGrid();
    // Deletion waits for the event loop, so the window is given the new list further down before
    // the old items go.
    for (LibraryItem* item : m_items)
        item->deleteLater();
    m_items.clear();
    m_categories.clear();
    // Marked as included, so deleteItem and renameItem refuse it; there is no file behind it to
    // remove or rename.
    addItem(stickFigureItem(m_gridHost), uncategorized, true);
    scanRoot(m_includedRoot, true);
    QDir().mkpath(m_userRoot);
    scanRoot(m_userRoot, false);
    // The window gets the lists after both scans, while updateCategoryList, which fills the grid,
    // comes last.
    if (m_bigLibrary) {
        m_bigLibrary->setItems(m_items);
        m_bigLibrary->setCategories(m_categories);
    }
    updateCategoryList();
}

// Sorts the categories, refills the box with the two fixed entries in front, and goes back to
// "All", whatever was chosen before.
void Library::updateCategoryList() {
    m_categories.sort(Qt::CaseInsensitive);
    // Clearing and filling the box changes its text several times. Without the blocker each change
    // would lay out the grid; the single call at the end does it once.
    const QSignalBlocker blocker(m_categoryBox);
    m_categoryBox->clear();
    m_categoryBox->addItems(QStringList{all, uncategorized} + m_categories);
    m_categoryBox->setCurrentIndex(0);
    showCategory(all);
}

// Remembers the category so that later updates can refresh the same view.
void Library::showCategory(const QString& category) {
    m_currentCategory = category;
    showItems(m_items, category);
}

// Walks m_items, so an item already erased from that list is passed over. Whoever erases first
// must hide the item as well; the layout drops it when it is deleted.
void Library::clearGrid() {
    for (LibraryItem* item : m_items) {
        m_grid->removeWidget(item);
        item->hide();
    }
}

// Takes the list by value because it filters and sorts it; m_items keeps its own order.
void Library::showItems(std::vector<LibraryItem*> items, const QString& category) {
    clearGrid();
    if (category != all)
        std::erase_if(items,
                      [&category](const LibraryItem* item) { return item->category != category; });
    std::sort(items.begin(), items.end(), byLowerName);
    for (std::size_t j = 0; j < items.size(); ++j) {
        // Fills row by row: the sixth item has j = 5 and goes to row 2, column 1, both counted
        // from 0.
        m_grid->addWidget(items[j], int(j / 2), int(j % 2));
        items[j]->show();
    }
}

std::vector<LibraryItem*> Library::shownItems() const {
    std::vector<LibraryItem*> shown;
    for (int i = 0; i < m_grid->count(); ++i) {
        // The cast gives null for a layout entry that holds no LibraryItem, and such an entry is
        // skipped.
        if (auto* item = qobject_cast<LibraryItem*>(m_grid->itemAt(i)->widget()))
            shown.push_back(item);
    }
    return shown;
}

// Looks through the items of every category, ignoring case, and leaves m_currentCategory
// unchanged. Empty text brings back the whole list.
void Library::search(const QString& text) {
    if (text.isEmpty()) {
        showItems(m_items, all);
        return;
    }
    std::vector<LibraryItem*> found;
    for (LibraryItem* item : m_items) {
        if (item->name().contains(text, Qt::CaseInsensitive))
            found.push_back(item);
    }
    showItems(found, all);
}

void Library::clearSearch() {
    // Clearing the field emits textChanged, which runs search with empty text and refills the
    // grid. An already empty field would emit nothing.
    if (!m_search->text().isEmpty())
        m_search->clear();
}

void Library::importToLibrary(bool) {
    ToolSettingsService& settings = Hub::instance()->toolSettings();
    const QStringList files = m_chooseFiles(settings.browseStartFolder());
    // Cancelling the file dialog also gives an empty list and ends here.
    if (files.isEmpty()) {
        tell(tr("No files chosen."));
        return;
    }
    settings.updateBrowseFolder(QFileInfo(files.front()).absolutePath());
    bool added = false;
    for (const QString& file : files)
        added = importFile(file) || added;
    if (added)
        tell(tr("Files successfully added to the Library."));
}

// Copies the file into the user's root and lists the copy, so the item doesn't depend on the
// original staying in place.
bool Library::importFile(const QString& path) {
    if (!isValidProjectFile(path) || !QDir().mkpath(m_userRoot))
        return false;
    // Only the last ending is dropped: "walk.v2.vxlib" gives "walk.v2", and a taken name becomes
    // "walk.v2_2".
    const QString target = freeItemPath(m_userRoot, QFileInfo(path).completeBaseName());
    // A copy that fails adds nothing.
    if (!QFile::copy(path, target))
        return false;
    if (!addItem(loadItem(target, m_gridHost), uncategorized, false))
        return false;
    if (m_bigLibrary)
        m_bigLibrary->addItem(m_items.back());
    {
        // The signal is blocked because showCategory follows anyway. It also has to run when the
        // box already stood at "All" and would have sent no signal.
        const QSignalBlocker blocker(m_categoryBox);
        m_categoryBox->setCurrentIndex(0);
    }
    showCategory(all);
    return true;
}

// Lists a file that is already in place. A missing file, or one that is listed under another
// spelling of its path, is ignored.
void Library::addSavedItem(const QString& path) {
    if (!QFileInfo(path).isFile() || itemOfPath(path))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    // Canonical paths make a root reached through a link or ".." still match. A file directly in
    // the root is uncategorized; otherwise its folder's name is the category.
    const bool inRoot =
        QFileInfo(folder).canonicalFilePath() == QFileInfo(m_userRoot).canonicalFilePath();
    if (!addItem(loadItem(path, m_gridHost), inRoot ? uncategorized : QFileInfo(folder).fileName(),
                 false))
        return;
    if (m_bigLibrary)
        m_bigLibrary->addItem(m_items.back());
    // Keeps the user's current view. An empty category falls back to "All", since showItems would
    // otherwise look for items whose category is empty.
    showCategory(m_currentCategory.isEmpty() ? all : m_currentCategory);
}

LibraryItem* Library::itemOfPath(const QString& path) const {
    // The built-in figure has no file: its path matches as written.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The empty check matters because missing files share an empty canonical path. Without it, a
    // missing path would match the built-in figure.
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const LibraryItem* item) {
        return item->path() == path ||
               (!canonical.isEmpty() && QFileInfo(item->path()).canonicalFilePath() == canonical);
    });
    return found == m_items.end() ? nullptr : *found;
}

void Library::deleteItem(LibraryItem* item) {
    if (item->included) {
        tell(tr("Unable to delete included figures."));
        return;
    }
    if (!m_ask(tr("Are you sure you want to delete this item?\n")))
        return;
    // Only a listed file inside the user's folder is removed; a removal that
    // fails keeps the item, so the panel never shows a file as gone that is not.
    if (QFileInfo::exists(item->path()) &&
        (!isInside(item->path(), m_userRoot) || !QFile::remove(item->path()))) {
        tell(tr("Unable to delete the file.  The file may be in use elsewhere."));
        return;
    }
    const QString path = item->path();
    std::erase_if(m_items, [&path](const LibraryItem* other) { return other->path() == path; });
    if (m_bigLibrary)
        m_bigLibrary->removeItem(path);
    clearGrid();
    // The item has left m_items, so clearGrid didn't reach it; unhidden, it would stay visible
    // over the refilled grid.
    item->hide();
    showItems(m_items, all);
    // This runs from the item's own deleteCalled signal, so deleting it directly would destroy the
    // sender while it is still emitting.
    item->deleteLater();
}

void Library::renameItem(LibraryItem* item) {
    if (item->included) {
        tell(tr("Unable to rename included figures."));
        return;
    }
    const QString text = m_askName(QStringLiteral("Choose a Name"));
    if (text.isEmpty() || !isValidItemName(text))
        return;
    // The file stays in its folder, so the item's category doesn't change.
    const QDir folder = QFileInfo(item->path()).absoluteDir();
    QString name = text;
    QString target = folder.filePath(name + QStringLiteral(".vxlib"));
    // With "Walk" taken, "Walk_1" is tried, then "Walk_2". Numbers start at 1 here, unlike
    // freeItemPath, which starts at 2.
    for (int n = 1; QFileInfo::exists(target); ++n) {
        name = text + QStringLiteral("_%1").arg(n);
        target = folder.filePath(name + QStringLiteral(".vxlib"));
    }
    const QString oldPath = item->path();
    // The file is renamed first; if that fails, the item keeps its name and path and still matches
    // the disk.
    if (!QFileInfo::exists(oldPath) || !QFile::rename(oldPath, target))
        return;
    item->setName(name);
    item->setPath(target);
    showItems(m_items, all);
    // The window still knows the item by its old path, which is why that was saved before setPath.
    if (m_bigLibrary)
        m_bigLibrary->updateRenamedItem(oldPath, target, name);
}

// This method and those below it update the panel's own lists. They touch no files and don't
// report to the window, so folders and files must be changed by the caller.
void Library::addCategory(const QString& name) {
    if (!m_categories.contains(name))
        m_categories.append(name);
    updateCategoryList();
}

// Items keep their category value; one still in the removed category would appear under "All" and
// in searches, but under no entry of its own.
void Library::removeCategory(const QString& name) {
    m_categories.removeAll(name);
    updateCategoryList();
}

// Changes the category names but not the items' paths; replaceItemPath does that, one path at a
// time.
void Library::renameCategory(const QString& from, const QString& to) {
    m_categories.removeAll(from);
    m_categories.append(to);
    for (LibraryItem* item : m_items)
        if (item->category == from)
            item->category = to;
    updateCategoryList();
}

// Needs no new layout, because the grid is filtered by category and sorted by name, not by path.
void Library::replaceItemPath(const QString& oldPath, const QString& newPath) {
    for (LibraryItem* item : m_items)
        if (item->path() == oldPath)
            item->setPath(newPath);
}

void Library::updateMovedItem(const QString& oldPath, const QString& newPath,
                              const QString& category) {
    for (LibraryItem* item : m_items) {
        if (item->path() != oldPath)
            continue;
        item->setPath(newPath);
        // The name is read from the new file, since a move may have changed it: "cat_1.vxlib"
        // gives "cat_1".
        item->setName(QFileInfo(newPath).completeBaseName());
        item->category = category;
    }
    // Refreshing the current view makes the item leave the grid when its new category isn't the
    // one shown.
    showCategory(m_currentCategory.isEmpty() ? all : m_currentCategory);
}

void Library::removeItem(const QString& path) {
    // Erasing from m_items drops just the pointers, so the widgets are collected here to be hidden
    // and deleted afterwards.
    std::vector<LibraryItem*> gone;
    std::erase_if(m_items, [&path, &gone](LibraryItem* item) {
        if (item->path() != path)
            return false;
        gone.push_back(item);
        return true;
    });
    clearGrid();
    for (LibraryItem* item : gone) {
        item->hide();
        item->deleteLater();
    }
    showCategory(m_currentCategory.isEmpty() ? all : m_currentCategory);
}

void Library::updateRenamedItem(const QString& oldPath, const QString& newPath,
                                const QString& name) {
    for (LibraryItem* item : m_items) {
        if (item->path() != oldPath)
            continue;
        item->setPath(newPath);
        item->setName(name);
    }
    // The name is the sort key, so the grid is laid out again to put the item in its new place.
    showItems(m_items, all);
}
