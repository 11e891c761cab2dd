/*
 * Runs a dialog that shows library files as a grid of items beside a list of categories, where a
 * category is a folder directly below a root. Items come from scanLibrary or from a subclass, are
 * kept in m_items, and are laid out by showCategory, which filters and sorts them. Item menus, the
 * list's menu and drops on the list send signals to the move, rename and delete methods. These
 * change the disk first, then the items and the grid, and report to the subclass through virtual
 * hooks. buildFrame must run before anything that uses the grid or the list.
 */
#include "library/CategoryLibrary.h"

#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "widgets/DesktopLinks.h"
#include "widgets/TextPopup.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These are identifiers as well as texts and stay untranslated. The "All" entry may show a
// translated text, so it carries this identifier as its data.
const QString all = QStringLiteral("All");
const QString uncategorized = QStringLiteral("Uncategorized");

// An empty list of suffixes matches nothing.
bool endsWithAny(const QString& text, const QStringList& suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(), [&text](const QString& suffix) {
        return text.endsWith(suffix, Qt::CaseInsensitive);
    });
}

// Readers take the first URL's text form as the path, as the items write it.
QString firstUrlText(const QMimeData* data) {
    const QList<QUrl> urls = data->urls();
    return urls.isEmpty() ? QString() : urls.first().toString();
}

bool hasUrls(const QMimeData* data) {
    return data->hasUrls() && !data->urls().isEmpty();
}

} // namespace

// Canonical paths resolve links and "..", and are empty for anything that does not exist, so a
// missing path is never inside. The added slash keeps /lib/Cats2 from counting as inside
// /lib/Cats; the folder itself does not count either.
bool isInsideFolder(const QString& path, const QString& folder) {
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    return !canonicalFolder.isEmpty() && !canonicalPath.isEmpty() &&
           canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

QString freeNameInFolder(const QString& folder, const QString& base, const QString& suffix,
                         QString& name) {
    const QString dotted = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    name = base;
    QString path = folder + QLatin1Char('/') + base + dotted;
    for (int n = 1; QFileInfo::exists(path); ++n) {
        name = base + QLatin1Char('_') + QString::number(n);
        path = folder + QLatin1Char('/') + name + dotted;
    }
    return path;
}

// ---- CategoryItem ---------------------------------------------------------------------------

CategoryItem::CategoryItem(QWidget* parent)
    : QWidget(parent) {}

void CategoryItem::setName(const QString& name) {
    m_name = name;
    setAccessibleName(name);
}

void CategoryItem::setPath(const QString& path) {
    m_path = path;
    setToolTip(path);
}

// The path is written as it is, without a file scheme, so firstUrlText can read it back as a path
// while toLocalFile yields nothing. The text holds the item's category, which dropTarget uses to
// refuse a drop on the item's own entry.
QMimeData* CategoryItem::dragData() const {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), m_path.toUtf8());
    data->setText(category);
    return data;
}

void CategoryItem::onDelete(bool) {
    emit deleteCalled(this);
}

void CategoryItem::onRename(bool) {
    emit renameCalled(this);
}

void CategoryItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->position().toPoint();
}

void CategoryItem::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() <
        QApplication::startDragDistance()) {
        m_dragging = false;
        return;
    }
    // Set before the drag starts, so that a release seen afterwards is not taken for a click.
    m_dragging = true;
    // The drag belongs to the dialog, so an item deleted by the drop does
    // not take its own drag with it.
    auto* drag = new QDrag(window());
    drag->setMimeData(dragData());
    const QPixmap pixmap = dragPixmap();
    if (!pixmap.isNull()) {
        drag->setPixmap(pixmap);
        // The picture hangs from the pointer by the middle of its top edge: 80, 0 for one 160
        // pixels wide.
        drag->setHotSpot(QPoint(pixmap.width() / 2, 0));
    }
    drag->exec(Qt::MoveAction);
}

void CategoryItem::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts on release, and only if no drag came between.
    if (event->button() == Qt::LeftButton && !m_dragging)
        emit buttonPressed(m_path);
    m_dragging = false;
}

void CategoryItem::contextMenuEvent(QContextMenuEvent* event) {
    // Included items get no menu, so neither Delete nor Rename can be started from here.
    if (included)
        return;
    QMenu menu;
    connect(menu.addAction(QStringLiteral("Delete")), &QAction::triggered, this,
            &CategoryItem::onDelete);
    connect(menu.addAction(QStringLiteral("Rename")), &QAction::triggered, this,
            &CategoryItem::onRename);
    menu.exec(event->globalPos());
}

// ---- Categories -----------------------------------------------------------------------------

Categories::Categories(QStringList suffixes, std::function<bool(const QString&)> isIncluded,
                       QWidget* parent)
    : QListWidget(parent)
    , m_suffixes(std::move(suffixes))
    , m_isIncluded(std::move(isIncluded)) {
    // Drops arrive on the viewport, which takes them only in a drop mode.
    setDragDropMode(QAbstractItemView::DropOnly);
}

// "All" is known by its data, since its text may be translated; an entry without data is known by
// its text.
QString Categories::categoryId(const QListWidgetItem* entry) {
    const QVariant data = entry->data(Qt::UserRole);
    return data.isValid() ? data.toString() : entry->text();
}

// Looks at the ending only. Whether the path belongs to a listed item is decided later, in
// moveItem.
bool Categories::acceptsPath(const QString& path) const {
    return endsWithAny(path, m_suffixes);
}

void Categories::contextMenuEvent(QContextMenuEvent* event) {
    const QListWidgetItem* entry = itemAt(event->pos());
    // No menu for empty space, for the two built-in entries, or for a category that the included
    // root also has.
    if (!entry || entry->data(Qt::UserRole).toString() == all || entry->text() == uncategorized ||
        m_isIncluded(entry->text()))
        return;
    // Taken before the menu opens, because the slots behind these signals may change or delete the
    // entry.
    const QString name = entry->text();
    QMenu menu;
    QAction* remove = menu.addAction(QStringLiteral("Delete"));
    QAction* rename = menu.addAction(QStringLiteral("Rename"));
    // Null when the menu is closed without a choice; then neither signal is sent.
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == remove)
        emit deleteCalled(name);
    else if (chosen == rename)
        emit renameCalled(name);
}

// Only the kind of file is judged on entering; the entry under the pointer is checked with each
// move.
void Categories::dragEnterEvent(QDragEnterEvent* event) {
    if (hasUrls(event->mimeData()) && acceptsPath(firstUrlText(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Returns the identifier of the category a drop would go to, or an empty string when the drop is
// refused. Moving and dropping both ask here, so the pointer's feedback and the result agree.
QString Categories::dropTarget(const QMimeData* data, const QListWidgetItem* entry) const {
    if (!hasUrls(data) || !entry || !acceptsPath(firstUrlText(data)))
        return {};
    // An item of ours carries its category: its own entry refuses it, and an
    // uncategorized one "All" too, which is the same folder.
    const QString target = categoryId(entry);
    const auto folderOf = [](const QString& category) {
        return category == all ? uncategorized : category;
    };
    // An item from "Cats" is refused by "Cats" but taken by "All", which means the root folder. A
    // drag without text carries no category and skips this test.
    if (data->hasText() &&
        (entry->text() == data->text() || folderOf(target) == folderOf(data->text())))
        return {};
    return target;
}

void Categories::dragMoveEvent(QDragMoveEvent* event) {
    if (!dropTarget(event->mimeData(), itemAt(event->position().toPoint())).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base class is not called, so the list adds no entry of its own. The signal leads to
// moveItem, which moves the file.
void Categories::dropEvent(QDropEvent* event) {
    const QString target = dropTarget(event->mimeData(), itemAt(event->position().toPoint()));
    if (!target.isEmpty())
        emit moveItemSignal(firstUrlText(event->mimeData()), target);
}

// ---- CategoryLibrary ------------------------------------------------------------------------

CategoryLibrary::CategoryLibrary(CategoryLibrarySetup setup, QWidget* parent)
    : QDialog(parent)
    , m_setup(std::move(setup)) {
    // An empty set makes setRunners fill in every standard prompt.
    setRunners({});
}

// Each prompt left null gets its standard dialog, so a caller can replace just one. Passing an
// empty set brings all of them back.
void CategoryLibrary::setRunners(Runners runners) {
    m_runners = std::move(runners);
    if (!m_runners.name) {
        m_runners.name = [](const QString& title) {
            TextPopup popup(title, QStringLiteral("Name: "));
            popup.restrictToNameCharacters();
            // A cancelled prompt gives an empty name, which askName also returns for a name it
            // refuses.
            return popup.exec() == QDialog::Accepted ? popup.text() : QString();
        };
    }
    if (!m_runners.question) {
        m_runners.question = [this](const QString& text) {
            return QMessageBox::question(parentWidget(), tr("Vexlora"), text,
                                         QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::Yes) == QMessageBox::Yes;
        };
    }
    if (!m_runners.message) {
        m_runners.message = [](const QString& text, const QString&) {
            QMessageBox box;
            box.setText(text);
            box.exec();
        };
    }
    if (!m_runners.files) {
        m_runners.files = [](const QString& caption, const QString& folder, const QString& filter) {
            return QFileDialog::getOpenFileNames(nullptr, caption, folder, filter);
        };
    }
}

// Returns an empty string both for a cancelled prompt and for a refused name, so callers have one
// case to stop on. "Cats_2" passes; "../x" does not, as dots and slashes are not in the allowed
// set.
QString CategoryLibrary::askName(const QString& title) {
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9_ ]+$"));
    const QString name = m_runners.name(title);
    // The prompt restricts typing; a replaced prompt is held to the same rule,
    // so a name never leaves its folder.
    return allowed.match(name).hasMatch() ? name : QString();
}

// Creates m_grid, m_categoryList, m_searchField and m_topRow, which the other methods use without
// a null check. A subclass calls it once, before adding items or its own buttons.
void CategoryLibrary::buildFrame(const QString& groupTitle, const QString& searchName,
                                 const QString& categoriesName, const QString& folderTip) {
    setAcceptDrops(true);
    setContentsMargins(10, 10, 10, 10);
    setModal(true);
    setSizeGripEnabled(false);

    auto* scroll = new QScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->verticalScrollBar()->setObjectName(QStringLiteral("LevelStripScrollBar"));
    scroll->setWidgetResizable(true);
    auto* gridHost = new QWidget(scroll);
    m_grid = new QGridLayout(gridHost);
    m_grid->setAlignment(Qt::AlignTop);
    m_grid->setSpacing(m_setup.rowSpacing);
    m_grid->setContentsMargins(0, 0, 0, 0);
    // Equal stretch shares the width evenly, also when a row has fewer items than columns.
    for (int column = 0; column < m_setup.columns; ++column)
        m_grid->setColumnStretch(column, 1);
    scroll->setWidget(gridHost);

    m_searchField = new QLineEdit(this);
    m_searchField->setPlaceholderText(tr("Search..."));
    m_searchField->setAccessibleName(searchName);
    m_searchField->setFixedWidth(m_setup.searchWidth);
    auto* clear = new QPushButton(tr("Clear"), this);
    auto* folder = new QPushButton(this);
    folder->setIcon(QIcon(QStringLiteral(":/Resources/folder.svg")));
    folder->setIconSize(QSize(18, 18));
    folder->setFixedSize(24, 24);
    folder->setContentsMargins(2, 2, 2, 2);
    folder->setToolTip(folderTip);
    m_topRow = new QHBoxLayout;
    m_topRow->addWidget(m_searchField, 5);
    m_topRow->addWidget(clear);
    m_topRow->addWidget(folder);
    m_topRow->addWidget(new QLabel(QStringLiteral("     "), this));
    m_topRow->addStretch();

    auto* group = new QGroupBox(groupTitle, this);
    auto* right = new QVBoxLayout(group);
    right->addLayout(m_topRow);
    right->addWidget(scroll);

    // The list asks through a callback instead of holding a copy of the root, so a later setRoots
    // applies to it too.
    m_categoryList = new Categories(
        m_setup.listSuffixes, [this](const QString& name) { return isIncludedCategory(name); },
        this);
    m_categoryList->setAccessibleName(categoriesName);
    m_categoryList->setFixedWidth(150);
    m_categoryList->setAlternatingRowColors(true);
    m_newCategoryButton = new QPushButton(tr("New Category"), this);
    auto* left = new QVBoxLayout;
    left->addWidget(m_categoryList);
    left->addWidget(m_newCategoryButton);

    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addWidget(group, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 5, 0);
    layout->addLayout(row);

    // Any change of the text runs the search, including one made by code. clearSearch relies on
    // this, and listItemClicked has to block it.
    connect(m_searchField, &QLineEdit::textChanged, this, &CategoryLibrary::search);
    connect(clear, &QPushButton::pressed, this, &CategoryLibrary::clearSearch);
    connect(folder, &QPushButton::pressed, this, &CategoryLibrary::showLibraryFolder);
    connect(m_newCategoryButton, &QPushButton::pressed, this, &CategoryLibrary::newCategory);
    connect(m_categoryList, &QListWidget::itemClicked, this, &CategoryLibrary::listItemClicked);
    connect(m_categoryList, &Categories::moveItemSignal, this, &CategoryLibrary::moveItem);
    connect(m_categoryList, &Categories::deleteCalled, this, &CategoryLibrary::deleteCategory);
    connect(m_categoryList, &Categories::renameCalled, this, &CategoryLibrary::renameCategory);
}

bool CategoryLibrary::isIncludedCategory(const QString& name) const {
    // An empty name has to be ruled out, because it would stand for the included root itself,
    // which is a folder.
    return !m_setup.includedRoot.isEmpty() && !name.isEmpty() &&
           QFileInfo(QDir(m_setup.includedRoot).filePath(name)).isDir();
}

QString CategoryLibrary::browseFolder() const {
    return Hub::instance()->toolSettings().browseStartFolder();
}

// Nothing is scanned again: listed items keep their paths, while later operations use the new
// roots.
void CategoryLibrary::setRoots(const QString& userRoot, const QString& includedRoot) {
    m_setup.userRoot = userRoot;
    m_setup.includedRoot = includedRoot;
}

void CategoryLibrary::fillCategories(const QStringList& names) {
    // takeItem hands over ownership, so each entry must be deleted here. This also destroys the
    // old "All" entry, and m_allEntry is set anew right after.
    while (m_categoryList->count() > 0)
        delete m_categoryList->takeItem(m_categoryList->count() - 1);
    m_allEntry = new QListWidgetItem(tr("All"));
    m_allEntry->setData(Qt::UserRole, all);
    m_categoryList->addItem(m_allEntry);
    m_categoryList->addItem(uncategorized);
    m_categoryList->addItems(names);
    // Sorting also moves "All" to its place in the alphabet, so it has to be brought back to the
    // top afterwards.
    m_categoryList->sortItems();
    moveAllToTop();
}

// Drops every item with this path from the list and the grid, leaving the file alone. The
// remaining items keep their cells until the next showCategory. deleteLater lets an item finish a
// signal it may still be sending.
void CategoryLibrary::forgetItems(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::erase_if(m_items, [this, &absolute](CategoryItem* item) {
        if (QFileInfo(item->path()).absoluteFilePath() != absolute)
            return false;
        m_grid->removeWidget(item);
        item->deleteLater();
        return true;
    });
}

// Fills the library from both roots, going one folder deep. It adds to m_items without clearing
// it, so items already listed would appear twice if it ran on a filled library.
void CategoryLibrary::scanLibrary() {
    QStringList categories;
    // Name filters match in any case (no QDir::CaseSensitive): a ".WAV" is
    // as much a sound as a ".wav".
    const QDir::Filters listed = QDir::Files;
    const auto scanRoot = [this, listed, &categories](const QString& root, bool included) {
        // An empty path would make QDir read the current directory, so an unset root is skipped.
        if (root.isEmpty())
            return;
        const QDir folder(root);
        for (const QString& sub : folder.entryList(QDir::AllDirs | QDir::NoDotAndDotDot)) {
            // Thumbnail folders sit beside the images and are not categories.
            if (m_setup.thumbsFolders && sub == QLatin1String("thumbs"))
                continue;
            const QDir category(folder.filePath(sub));
            for (const QString& file :
                 category.entryList(m_setup.fileFilters, listed, QDir::NoSort)) {
                CategoryItem* item =
                    makeItem(root + QLatin1Char('/') + sub + QLatin1Char('/') + file);
                // makeItem is given only a path, so the category and the origin are set here. Its
                // result is used without a check and must not be null.
                item->category = sub;
                item->included = included;
                addItem(item);
            }
            // Added even if no file matched, so an empty folder still shows as a category.
            categories << sub;
        }
        for (const QString& file : folder.entryList(m_setup.fileFilters, listed, QDir::NoSort)) {
            // Files lying directly in a root are given no category here and keep the one a new
            // item starts with.
            CategoryItem* item = makeItem(root + QLatin1Char('/') + file);
            item->included = included;
            addItem(item);
        }
    };
    scanRoot(m_setup.includedRoot, true);
    scanRoot(m_setup.userRoot, false);
    fillCategories(categories);
    showCategory(m_items, all);
    m_categoryList->setCurrentItem(m_allEntry);
}

// Items must be children of the widget that holds the grid, so that they scroll with it.
QWidget* CategoryLibrary::itemHost() const {
    return m_grid->parentWidget();
}

// Lists the item without showing it; showCategory does that. Only delete and rename are connected
// here, not buttonPressed.
void CategoryLibrary::addItem(CategoryItem* item) {
    m_items.push_back(item);
    connect(item, &CategoryItem::deleteCalled, this, &CategoryLibrary::deleteItem);
    connect(item, &CategoryItem::renameCalled, this, &CategoryLibrary::renameItem);
}

void CategoryLibrary::hideAll() {
    for (CategoryItem* item : m_items) {
        // Taking a widget out of the layout does not hide it, so both calls are needed.
        m_grid->removeWidget(item);
        item->hide();
    }
}

// Lays out those of the given items that belong to the category; "All" lets every one through. It
// does not change m_currentCategory, which is the caller's task.
void CategoryLibrary::showCategory(const std::vector<CategoryItem*>& items,
                                   const QString& category) {
    if (m_setup.selectShownCategory) {
        const QList<QListWidgetItem*> entries =
            m_categoryList->findItems(category, Qt::MatchExactly);
        if (!entries.isEmpty())
            m_categoryList->setCurrentItem(entries.first());
    }
    // Clears every listed item, not just those passed in, so nothing from the previous view stays
    // behind.
    hideAll();
    std::vector<CategoryItem*> shown;
    std::copy_if(items.begin(), items.end(), std::back_inserter(shown),
                 [&category](const CategoryItem* item) {
                     return category == all || item->category == category;
                 });
    // Case is ignored, so "ant" comes before "Bee". Items with equal names keep their order in the
    // list, which after a scan puts included ones before the user's.
    std::stable_sort(shown.begin(), shown.end(), [](const CategoryItem* a, const CategoryItem* b) {
        return a->name().toLower() < b->name().toLower();
    });
    for (std::size_t j = 0; j < shown.size(); ++j) {
        shown[j]->show();
        // Cells fill row by row: with 6 columns, the item at index 7 goes to row 1, column 1,
        // counting from zero.
        m_grid->addWidget(shown[j], int(j) / m_setup.columns, int(j) % m_setup.columns);
    }
}

// Follows the order in which showCategory added the items, which is their sorted order.
std::vector<CategoryItem*> CategoryLibrary::shownItems() const {
    std::vector<CategoryItem*> shown;
    for (int i = 0; i < m_grid->count(); ++i)
        if (auto* item = qobject_cast<CategoryItem*>(m_grid->itemAt(i)->widget()))
            shown.push_back(item);
    return shown;
}

QStringList CategoryLibrary::categoryTexts() const {
    QStringList texts;
    for (int row = 0; row < m_categoryList->count(); ++row)
        texts << m_categoryList->item(row)->text();
    return texts;
}

// The entry is taken out and put back, not made anew, so m_allEntry stays valid. Nothing happens
// if it is already first.
void CategoryLibrary::moveAllToTop() {
    const int row = m_categoryList->row(m_allEntry);
    if (row > 0)
        m_categoryList->insertItem(0, m_categoryList->takeItem(row));
}

// Returns false and changes nothing if an entry with exactly this text exists.
bool CategoryLibrary::addCategoryEntry(const QString& name) {
    if (!m_categoryList->findItems(name, Qt::MatchExactly).isEmpty())
        return false;
    m_categoryList->addItem(name);
    m_categoryList->sortItems();
    moveAllToTop();
    return true;
}

void CategoryLibrary::showAll() {
    // Set by hand because setCurrentItem does not emit itemClicked, so listItemClicked will not
    // run.
    m_currentCategory = all;
    m_categoryList->setCurrentItem(m_allEntry);
    showCategory(m_items, all);
}

// Searches names within the current category, ignoring case. An empty text brings the whole
// category back; without a match the grid stays empty, as everything was hidden first.
void CategoryLibrary::search(const QString& text) {
    hideAll();
    if (text.isEmpty()) {
        showCategory(m_items, m_currentCategory);
        return;
    }
    std::vector<CategoryItem*> found;
    for (CategoryItem* item : m_items)
        if (item->name().contains(text, Qt::CaseInsensitive) &&
            (m_currentCategory == all || item->category == m_currentCategory))
            found.push_back(item);
    if (!found.empty())
        showCategory(found, all);
}

void CategoryLibrary::listItemClicked(QListWidgetItem* entry) {
    if (!entry)
        return;
    const QString id = Categories::categoryId(entry);
    // Clicking the category already shown changes nothing and keeps the search text.
    if (id == m_currentCategory)
        return;
    m_currentCategory = id;
    showCategory(m_items, id);
    // Without the blocker, clearing the field would run search("") and lay out the same category a
    // second time.
    const QSignalBlocker blocker(m_searchField);
    m_searchField->clear();
}

void CategoryLibrary::clearSearch() {
    // Changing the text is enough: textChanged runs the search, which restores the current
    // category.
    if (!m_searchField->text().isEmpty())
        m_searchField->setText(QString());
}

void CategoryLibrary::showLibraryFolder() {
    openLocalPathOrUrl(m_setup.userRoot);
}

// Moves a listed item's file into a category's folder. The path comes from a drag, so it is only
// used to look up an item by absolute path; one that matches none is ignored.
void CategoryLibrary::moveItem(const QString& path, const QString& category) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const CategoryItem* item) {
        return QFileInfo(item->path()).absoluteFilePath() == absolute;
    });
    if (found == m_items.end())
        return;
    CategoryItem* item = *found;
    if (refuseChange(item, ItemChange::Move))
        return;
    // Only a real user category below the root is a target; a name that
    // would climb out of it is none.
    const bool intoRoot = category == all || category == uncategorized;
    if (!intoRoot && (category.contains(QLatin1Char('/')) || category.startsWith(QLatin1Char('.'))))
        return;
    // "All" and "Uncategorized" both mean the user root itself, and any other category a folder
    // below it.
    const QString target =
        intoRoot ? m_setup.userRoot : m_setup.userRoot + QLatin1Char('/') + category;
    const QFileInfo info(item->path());
    // Where it already is: nothing to move, and no second name.
    if (QFileInfo(target).absoluteFilePath() == info.absolutePath())
        return;
    QString name;
    const QString destination = freeNameInFolder(target, item->name(), info.suffix(), name);
    // Creates the category's folder if it is missing; without it the rename would fail.
    QDir().mkpath(target);
    // The release hook runs before the file is touched, and itemFileMoved only after the rename
    // succeeded. A failed rename leaves the item and its category as they were.
    releaseItemFile(item->path());
    if (!QFile::rename(item->path(), destination))
        return;
    itemFileMoved(item->path(), destination);
    // Kept because setPath overwrites it and itemMoved needs the old path at the end.
    const QString oldPath = item->path();
    item->setPath(destination);
    item->setName(name);
    // "All" is a view, not a category an item can have, so a drop on it is recorded as
    // "Uncategorized".
    item->category = category == all ? uncategorized : category;
    if (m_setup.followMovedItem)
        m_currentCategory = category;
    showCategory(m_items, m_currentCategory);
    itemMoved(item, oldPath);
}

void CategoryLibrary::renameItem(CategoryItem* item) {
    if (refuseChange(item, ItemChange::Rename))
        return;
    const QString base = askName(QStringLiteral("Choose a Name"));
    if (base.isEmpty())
        return;
    const QFileInfo info(item->path());
    QString name;
    // The setting decides how much of the ending is kept: for a.tar.gz renamed to New, the last
    // suffix gives New.gz and the complete one New.tar.gz. A name in use gets a number.
    const QString destination =
        freeNameInFolder(info.absolutePath(), base,
                         m_setup.keepLastSuffix ? info.suffix() : info.completeSuffix(), name);
    // Checked after the prompt, so a file that has vanished by then leaves the item unchanged.
    if (!info.exists())
        return;
    releaseItemFile(item->path());
    if (!QFile::rename(item->path(), destination))
        return;
    // The item still holds its old path here; it changes only after this hook. itemRenamed comes
    // last, once the item and the grid are up to date.
    itemFileMoved(item->path(), destination);
    const QString oldPath = item->path();
    item->setName(name);
    item->setPath(destination);
    hideAll();
    showCategory(m_items, m_currentCategory);
    itemRenamed(item, oldPath);
}

void CategoryLibrary::deleteItem(CategoryItem* item) {
    if (refuseChange(item, ItemChange::Delete))
        return;
    if (!ask(tr("Are you sure you want to delete this item?\n")))
        return;
    // A copy, since it is still needed after the file is gone and while items are being dropped
    // from the list.
    const QString path = item->path();
    // If the file no longer exists, the item is simply taken off the list and itemFileRemoved is
    // not called.
    if (QFileInfo::exists(path)) {
        // Only a file the library holds is removed; a failed removal keeps
        // the item, so the list never shows a file as gone that is not.
        const bool held =
            isInsideFolder(path, m_setup.userRoot) || isInsideFolder(path, m_setup.includedRoot);
        if (!held || !QFile::remove(path)) {
            tell(tr("Unable to delete the file.  The file may be in use elsewhere."));
            return;
        }
        itemFileRemoved(path);
    }
    itemDeleted(path);
    // Must come before the erase: hideAll walks m_items, so an item already dropped from it would
    // stay visible in its cell.
    hideAll();
    std::erase_if(m_items, [&path](const CategoryItem* other) { return other->path() == path; });
    showCategory(m_items, m_currentCategory);
    // The request usually comes from the item's own signal, so destroying it at once would pull it
    // away while its code still runs.
    item->deleteLater();
}

// Asks for a name that can become a new folder in the user root. An empty result covers a
// cancelled prompt, a reserved name and one already taken; the last two are explained to the user.
QString CategoryLibrary::askCategoryName(bool checkIncluded) {
    const QString name = askName(QStringLiteral("Category"));
    if (name.isEmpty())
        return {};
    if (name == all || name == uncategorized) {
        tell(tr("That category name cannot be used."));
        return {};
    }
    // Included categories count as taken only on request; renameCategory does not ask for that.
    if (QFileInfo::exists(m_setup.userRoot + QLatin1Char('/') + name) ||
        (checkIncluded && isIncludedCategory(name))) {
        tell(tr("That category already exists."));
        return {};
    }
    return name;
}

void CategoryLibrary::newCategory() {
    const QString name = askCategoryName(m_setup.newCategoryChecksIncluded);
    if (name.isEmpty())
        return;
    const QString folder = m_setup.userRoot + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    // Checking for the folder covers a failed mkpath, so no entry appears for a category that does
    // not exist on disk.
    if (!QFileInfo(folder).isDir())
        return;
    categoryCreated(folder);
    m_categoryList->addItem(name);
    m_categoryList->sortItems();
    moveAllToTop();
}

// Renames the category's folder, which moves all its files in one step, and then brings the items'
// paths into line.
void CategoryLibrary::renameCategory(const QString& category) {
    const QString name = askCategoryName(false);
    if (name.isEmpty())
        return;
    const QString folder = m_setup.userRoot + QLatin1Char('/') + name;
    const QString old = m_setup.userRoot + QLatin1Char('/') + category;
    // The old folder must really lie below the user root, so a category found only in the included
    // root ends with the message.
    if (!QFileInfo(old).isDir() || !isInsideFolder(old, m_setup.userRoot)) {
        tell(tr("An error occurred."));
        return;
    }
    if (!QDir().rename(old, folder))
        return;
    std::vector<std::pair<QString, QString>> moved;
    for (CategoryItem* item : m_items) {
        // Included items may share the category name, but their files lie in the other root and
        // have not moved.
        if (item->category != category || item->included)
            continue;
        const QString oldPath = item->path();
        item->setPath(folder + QLatin1Char('/') + QFileInfo(oldPath).fileName());
        item->category = name;
        // Old and new path of each changed item, for the hook: Old/a.png becomes New/a.png, with
        // the file name unchanged.
        moved.emplace_back(oldPath, item->path());
    }
    categoryRenamed(category, name, moved);
    const QList<QListWidgetItem*> entries = m_categoryList->findItems(category, Qt::MatchExactly);
    if (!entries.isEmpty())
        entries.first()->setText(name);
    m_categoryList->sortItems();
    moveAllToTop();
    // The view goes to the renamed category, whichever one was open before.
    m_currentCategory = name;
    showCategory(m_items, name);
}

void CategoryLibrary::deleteCategory(const QString& category) {
    const bool included = isIncludedCategory(category);
    // The setting only decides which message wins for an included category that still has items;
    // an included category is refused either way.
    if (included && m_setup.deleteChecksIncludedFirst) {
        tell(tr("Unable to delete default categories."));
        return;
    }
    // Goes by the listed items, included ones too, and not by what lies in the folder. Other
    // contents, such as a thumbs folder, are removed with it below.
    if (std::any_of(m_items.begin(), m_items.end(),
                    [&category](const CategoryItem* item) { return item->category == category; })) {
        tell(m_setup.notEmptyMessage);
        return;
    }
    if (included) {
        tell(tr("Unable to delete default categories."));
        return;
    }
    if (!ask(tr("Are you sure you want to delete this category?\n")))
        return;
    const QString folder = m_setup.userRoot + QLatin1Char('/') + category;
    // Only a folder below the user root is removed.
    if (QFileInfo(folder).isDir() && isInsideFolder(folder, m_setup.userRoot))
        QDir(folder).removeRecursively();
    // If the folder could not be fully removed, the entry stays in the list and the hook is not
    // called.
    if (QFileInfo::exists(folder))
        return;
    const QList<QListWidgetItem*> entries = m_categoryList->findItems(category, Qt::MatchExactly);
    // The entry is deleted by hand, because takeItem gives up the list's ownership.
    if (!entries.isEmpty())
        delete m_categoryList->takeItem(m_categoryList->row(entries.first()));
    m_categoryList->sortItems();
    moveAllToTop();
    categoryDeleted(category);
}

void CategoryLibrary::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Only the first URL decides whether the drag is accepted; dropEvent then tests each file by
    // itself.
    if (data->hasUrls() && !data->urls().isEmpty() &&
        takesDroppedFile(data->urls().first().toLocalFile()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CategoryLibrary::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data->hasUrls())
        return;
    bool kept = false;
    // At most the first 32 URLs are looked at, and unsuitable ones count towards that number: of
    // 40 dropped files, the last 8 are ignored.
    for (const QUrl& url : data->urls().mid(0, 32)) {
        const QString path = url.toLocalFile();
        if (!takesDroppedFile(path))
            continue;
        kept = true;
        importDroppedFile(path);
    }
    // Done once after the loop, so the grid is not laid out here for every file. If nothing was
    // taken, the view stays as it is.
    if (kept)
        showAll();
}
