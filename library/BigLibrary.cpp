/*
 * Keeps a dialog of twins that mirror the Library panel's items, each twin pointing to the same
 * item file as its original. The panel fills it through setItems, setCategories and addItem.
 * Moves, renames and deletions start in the base class, which changes the files and then calls the
 * hooks here; these pass the result on to the panel. Imports, by button or by drop, are handed to
 * the panel as well. Without a panel the hooks leave it at the change on disk.
 */
#include "library/BigLibrary.h"

#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "geometry/AppRelativePath.h"
#include "library/ItemNameDialog.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "project/ProjectContainer.h"
#include "tools/DialogAccessibility.h"
#include "widgets/HoverPreview.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Judges by the ending alone, in any case, so "Cat.VXLIB" passes; an empty path, which a URL that
// is not a local file gives, does not.
bool isItemFile(const QString& path) {
    return path.endsWith(QStringLiteral(".vxlib"), Qt::CaseInsensitive);
}

} // namespace

// ---- FigureItem -----------------------------------------------------------------------------

FigureItem::FigureItem(QWidget* parent)
    : CategoryItem(parent) {
    m_iconLabel = new QLabel(this);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->setFixedSize(96, 96);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_nameLabel->setFixedWidth(96);
    // The preview works through three callbacks: the first reads the pictures from an item file,
    // the second draws one in the icon label, the third reports whether the pointer is over this
    // item.
    m_preview = new HoverPreview(
        [](const QString& path) { return readProjectPreviewReel(path, libraryPreviewLimit); },
        [this](const QPixmap& picture) { showPicture(picture); },
        [this] { return underMouse(); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_nameLabel);
}

void FigureItem::setName(const QString& name) {
    CategoryItem::setName(name);
    // Only the label is shortened, to 94 of its 96 pixels. The full name stays in the base class,
    // where sorting and searching read it.
    m_nameLabel->setText(
        m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, m_nameLabel->width() - 2));
}

// Call this after setPath: the preview takes its source from path(). The icon is kept unscaled,
// for dragging and as the still picture given to the preview.
void FigureItem::setIcon(const QPixmap& icon) {
    m_icon = icon;
    showPicture(icon);
    m_preview->setSource(path(), icon);
    m_previewPath = path();
}

// Also draws the preview's pictures, so it must leave m_icon alone. Proportions are kept: a 192 by
// 96 picture is drawn 96 by 48.
void FigureItem::showPicture(const QPixmap& picture) {
    m_iconLabel->setPixmap(
        picture.scaled(m_iconLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void FigureItem::enterEvent(QEnterEvent* event) {
    CategoryItem::enterEvent(event);
    // setPath does not tell the preview about a new path, so a move or rename is noticed here,
    // when the pointer next enters. The source has to be set before entered() is called.
    if (m_previewPath != path()) {
        m_previewPath = path();
        m_preview->setSource(m_previewPath, m_icon);
    }
    m_preview->entered();
}

void FigureItem::leaveEvent(QEvent* event) {
    CategoryItem::leaveEvent(event);
    m_preview->left();
}

void FigureItem::mousePressEvent(QMouseEvent* event) {
    // The preview is stopped first, since this press may begin a drag.
    m_preview->left();
    CategoryItem::mousePressEvent(event);
}

// ---- BigLibrary -----------------------------------------------------------------------------

BigLibrary::BigLibrary(QWidget* parent, QString userRoot, QString includedRoot)
    : CategoryLibrary(
          CategoryLibrarySetup{
              userRoot.isEmpty() ? userLibraryFolder() : userRoot,
              includedRoot.isEmpty() ? appRelativePath(QStringLiteral("Library")) : includedRoot,
              {QStringLiteral("*.vxlib")},
              {QStringLiteral(".vxlib")},
              6,
              tr("Only empty categories can be deleted.\nTo delete the category, move the "
                 "figure to another category."),
              false,
              0,
              350,
              false,
              false,
              false,
              true,
              true},
          parent) {
    setWindowTitle(tr("Figure Library"));
    setFixedSize(750, 420);
    // Creates the top row, the grid and the category list, so it has to run before topRow() is
    // used.
    buildFrame(tr("Library"), tr("Figure search"), tr("Figure categories"),
               tr("Show Library Folder"));
    m_importButton = new QPushButton(tr("Import"), this);
    m_importButton->setToolTip(tr("Add more figures to the library."));
    // buildFrame ended the row with a stretch, so a button added now sits at its right end.
    topRow()->addWidget(m_importButton);
    connect(m_importButton, &QPushButton::pressed, this, &BigLibrary::importButtonPressed);
    applyDialogAccessibility(
        this, tr("Figure Library"),
        tr("Dialog for browsing, importing, and organizing figure library items."));
}

// The name is the file name without its last suffix: "a.b.vxlib" gives "a.b". twinOf then replaces
// it with the original's own name.
CategoryItem* BigLibrary::makeItem(const QString& path) {
    // Items come from the panel; a scan is never run here.
    auto* item = new FigureItem(itemHost());
    item->setPath(path);
    item->setName(QFileInfo(path).completeBaseName());
    return item;
}

FigureItem* BigLibrary::twinOf(const LibraryItem* original) {
    auto* twin = static_cast<FigureItem*>(makeItem(original->path()));
    // The twin is a child of the grid's host from the start, so it stays hidden until showCategory
    // gives it a cell.
    twin->hide();
    twin->setName(original->name());
    twin->setIcon(original->icon());
    twin->category = original->category;
    twin->included = original->included;
    // The qualified call is needed because this class has its own addItem, taking a LibraryItem,
    // which hides the base's.
    CategoryLibrary::addItem(twin);
    return twin;
}

void BigLibrary::setItems(const std::vector<LibraryItem*>& items) {
    hideAll();
    // Each pass drops at least the front twin, along with others of the same path, so the loop
    // ends. No file is touched.
    while (!this->items().empty())
        forgetItems(this->items().front()->path());
    for (const LibraryItem* original : items)
        twinOf(original);
    showCategory(this->items(), QStringLiteral("All"));
}

void BigLibrary::setCategories(const QStringList& names) {
    fillCategories(names);
}

// Lays out the current category again, so a twin belonging to another category is listed but stays
// hidden.
void BigLibrary::addItem(const LibraryItem* original) {
    twinOf(original);
    showCategory(items(), currentCategory());
}

void BigLibrary::removeItem(const QString& path) {
    forgetItems(path);
}

void BigLibrary::updateRenamedItem(const QString& oldPath, const QString& newPath,
                                   const QString& name) {
    // Absolute paths are compared, so two spellings of one path match. This is worked out before
    // the loop because setPath changes the items' paths inside it.
    const QString absolute = QFileInfo(oldPath).absoluteFilePath();
    for (CategoryItem* item : items()) {
        if (QFileInfo(item->path()).absoluteFilePath() != absolute)
            continue;
        item->setPath(newPath);
        item->setName(name);
    }
}

// False lets the base class carry on with the change. An included figure gets a message and true,
// which stops the change before any file is touched.
bool BigLibrary::refuseChange(CategoryItem* item, ItemChange change) {
    if (!item->included)
        return false;
    switch (change) {
    case ItemChange::Delete:
        tell(tr("Unable to delete included figures."));
        break;
    case ItemChange::Rename:
        tell(tr("Unable to rename included figures."));
        break;
    case ItemChange::Move:
        tell(tr("Unable to move included figures."));
        break;
    }
    return true;
}

// Runs after the file has moved, when the item already holds its new path and category; only the
// old path has to be passed in.
void BigLibrary::itemMoved(CategoryItem* item, const QString& oldPath) {
    if (m_panel)
        m_panel->updateMovedItem(oldPath, item->path(), item->category);
}

void BigLibrary::itemRenamed(CategoryItem* item, const QString& oldPath) {
    // The name is taken from the item because it can differ from the typed one: "Cat" becomes
    // "Cat_1" when "Cat" is taken.
    if (m_panel)
        m_panel->updateRenamedItem(oldPath, item->path(), item->name());
}

void BigLibrary::itemDeleted(const QString& path) {
    if (m_panel)
        m_panel->removeItem(path);
}

// Called once the item file itself is gone. For Animals/Cat.vxlib the thumbnail is
// Animals/thumbs/Cat.vxlib, with the same file name and suffix.
void BigLibrary::itemFileRemoved(const QString& path) {
    const QFileInfo info(path);
    const QString thumbnail = info.absolutePath() + QStringLiteral("/thumbs/") + info.fileName();
    if (QFileInfo::exists(thumbnail))
        QFile::remove(thumbnail);
}

// The hook receives the whole folder path; the panel is given its last part, which is the
// category's name.
void BigLibrary::categoryCreated(const QString& folder) {
    if (m_panel)
        m_panel->addCategory(QFileInfo(folder).fileName());
}

void BigLibrary::categoryRenamed(const QString& from, const QString& to,
                                 const std::vector<std::pair<QString, QString>>& movedPaths) {
    if (!m_panel)
        return;
    // The folder has already been renamed on disk, so the old paths no longer exist. The panel
    // gets the new path of each moved item first, then the new category name.
    for (const auto& [oldPath, newPath] : movedPaths)
        m_panel->replaceItemPath(oldPath, newPath);
    m_panel->renameCategory(from, to);
}

void BigLibrary::categoryDeleted(const QString& name) {
    if (m_panel)
        m_panel->removeCategory(name);
}

void BigLibrary::importButtonPressed() {
    const QStringList files =
        chooseFiles(QStringLiteral("Add Items"), QStringLiteral("Library Items (*.vxlib)"));
    // A cancelled dialog ends here, leaving both the remembered folder and the shown category as
    // they were.
    if (files.isEmpty())
        return;
    for (const QString& file : files)
        if (m_panel)
            m_panel->importFile(file);
    Hub::instance()->toolSettings().updateBrowseFolder(QFileInfo(files.first()).absolutePath());
    // Switches to "All", so the view is not limited to the category that was open before the
    // import.
    showAll();
}

// An item's own drag carries a bare path, no local file: it is refused, so
// an item is never imported twice by dropping it on the grid.
bool BigLibrary::takesDroppedFile(const QString& path) const {
    return isItemFile(path);
}

void BigLibrary::importDroppedFile(const QString& path) {
    if (m_panel)
        m_panel->importFile(path);
}
