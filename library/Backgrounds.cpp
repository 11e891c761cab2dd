/*
 * Shows background images as thumbnails by category and puts the chosen one into the scene through
 * the scene key service. Thumbnails live in a "thumbs" folder beside the images under the same
 * file name, and the hooks for moved and removed files keep the two together. Import and drop go
 * through importBackground, which stores a copy in the user root and adds a row; Load gives a file
 * straight to the scene without adding it to the library.
 */
#include "library/Backgrounds.h"

#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "core/frames/SceneKeyService.h"
#include "geometry/AppRelativePath.h"
#include "model/ImageReading.h"
#include "tools/DialogAccessibility.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QStringList imageSuffixes{QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("png"),
                                QStringLiteral("webp")};
const QString imageFilter = QStringLiteral("Image Files(*.png *.jpg *.webp)");

// Looks at the name only, in any letter case; whether the content can be read is found out in
// importBackground.
bool isImagePath(const QString& path) {
    return std::any_of(imageSuffixes.begin(), imageSuffixes.end(), [&path](const QString& suffix) {
        return path.endsWith(suffix, Qt::CaseInsensitive);
    });
}

QImage readImage(const QString& path) {
    QImageReader reader(path);
    return readBoundedImage(reader);
}

// Qt writes no GIF: such a file is kept as its own bytes and its thumbnail
// as PNG data under the file's name.
bool hasWriter(const QString& path) {
    return QImageWriter::supportedImageFormats().contains(
        QFileInfo(path).suffix().toLower().toLatin1());
}

bool saveThumbnail(const QImage& thumbnail, const QString& path) {
    // A null format lets Qt choose by suffix. For "sky.gif" PNG is forced, and the reader can
    // still recognise the data by its content.
    return thumbnail.save(path, hasWriter(path) ? nullptr : "PNG");
}

QString defaultUserRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Vexlora/Backgrounds");
}

} // namespace

// Scales one side to a fixed length and lets the other follow: 1920 by 1080 becomes 160 by 90,
// while a square 1000 by 1000 is not wider than high and becomes 90 by 90. Callers check for a
// null image first.
QImage backgroundThumbnail(const QImage& image) {
    return image.width() > image.height() ? image.scaledToWidth(160, Qt::FastTransformation)
                                          : image.scaledToHeight(90, Qt::FastTransformation);
}

// Only builds the path, so "/a/sky.png" gives "/a/thumbs/sky.png" whether or not that exists.
// Keeping the suffix separates the thumbnails of "sky.png" and "sky.jpg".
QString thumbnailPathOf(const QString& path) {
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/thumbs/") + info.fileName();
}

// ---- BackgroundIconButton / BackgroundItem ------------------------------------------------------

BackgroundIconButton::BackgroundIconButton(QWidget* parent)
    : QPushButton(parent) {}

void BackgroundIconButton::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuClicked(event);
}

BackgroundItem::BackgroundItem(QWidget* parent)
    : CategoryItem(parent) {
    m_nameLabel = new QLabel(tr("Name"), this);
    m_nameLabel->setFixedWidth(154);
    m_nameLabel->setContentsMargins(0, 0, 0, 0);
    m_iconButton = new BackgroundIconButton(this);
    m_iconButton->setContentsMargins(2, 2, 2, 2);
    // Mouse events pass through the button to the row beneath, so that the row itself can handle
    // clicks and drags.
    m_iconButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A context menu asked for by keyboard can still arrive at the button, so it is forwarded to
    // the row's own handler.
    connect(m_iconButton, &BackgroundIconButton::contextMenuClicked, this,
            [this](QContextMenuEvent* event) { contextMenuEvent(event); });
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_iconButton);
    layout->addWidget(m_nameLabel);
    setContentsMargins(0, 0, 0, 0);
}

void BackgroundItem::setName(const QString& name) {
    CategoryItem::setName(name);
    // Only the label is shortened, to 152 of its fixed 154 pixels; the base class and the
    // accessible name keep the full text.
    m_nameLabel->setText(
        m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, m_nameLabel->width() - 2));
    m_iconButton->setAccessibleName(name);
}

void BackgroundItem::setThumbnail(const QPixmap& thumbnail) {
    m_thumbnail = thumbnail;
    m_iconButton->setIcon(QIcon(thumbnail));
    m_iconButton->setIconSize(thumbnail.size());
    // Leaves two extra pixels each way, so a 160 by 90 thumbnail gives a button of 162 by 92. A
    // null thumbnail gives one of 2 by 2.
    m_iconButton->setFixedSize(thumbnail.width() + 2, thumbnail.height() + 2);
}

// ---- Backgrounds ----------------------------------------------------------------------------

Backgrounds::Backgrounds(QWidget* parent, QString userRoot, QString includedRoot)
    : CategoryLibrary(
          CategoryLibrarySetup{
              userRoot.isEmpty() ? defaultUserRoot() : userRoot,
              includedRoot.isEmpty() ? appRelativePath(QStringLiteral("Backgrounds"))
                                     : includedRoot,
              {QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.webp"),
               QStringLiteral("*.JPG"), QStringLiteral("*.PNG"), QStringLiteral("*.jpeg"),
               QStringLiteral("*.JPEG")},
              imageSuffixes,
              4,
              tr("Only empty categories can be deleted.\nTo delete the category, move the "
                 "backgrounds to another category.")},
          parent) {
    setWindowTitle(tr("Background Library"));
    setFixedSize(890, 420);
    buildFrame(tr("Backgrounds"), tr("Background search"), tr("Background categories"),
               tr("Show Library Folder"));
    m_importButton = new QPushButton(tr("Import"), this);
    m_importButton->setToolTip(tr("Add more backgrounds to the backgrounds library."));
    m_loadButton = new QPushButton(tr("Load"), this);
    m_loadButton->setToolTip(tr("Load a background file directly into the scene."));
    topRow()->addWidget(m_importButton);
    topRow()->addWidget(m_loadButton);
    connect(m_importButton, &QPushButton::pressed, this, &Backgrounds::importButtonPressed);
    connect(m_loadButton, &QPushButton::pressed, this, &Backgrounds::importOnceButtonPressed);
    // Installs the real file dialog, so that m_chooseFile is not empty when Load calls it.
    setFileRunner(nullptr);
    applyDialogAccessibility(
        this, tr("Background Library"),
        tr("Dialog for browsing, importing, loading, and organizing background assets."));
    // Comes last and in this body, where virtual calls already reach this class's makeItem.
    scanLibrary();
}

void Backgrounds::setFileRunner(FileRunner runner) {
    m_chooseFile =
        runner
            ? std::move(runner)
            : FileRunner([](const QString& caption, const QString& folder, const QString& filter) {
                  return QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
              });
}

// Path and thumbnail are given separately, so importBackground can reuse the thumbnail it has just
// scaled instead of reading it back from disk.
BackgroundItem* Backgrounds::newItem(const QString& path, const QPixmap& thumbnail) {
    auto* item = new BackgroundItem(itemHost());
    item->hide();
    item->setName(QFileInfo(path).baseName());
    item->setThumbnail(thumbnail);
    item->setPath(path);
    connect(item, &CategoryItem::buttonPressed, this, &Backgrounds::onButtonPressed);
    return item;
}

CategoryItem* Backgrounds::makeItem(const QString& path) {
    // Later starts read only the small thumbnail; the image itself only
    // when its thumbnail is missing.
    const QString thumbFile = thumbnailPathOf(path);
    QImage picture;
    // Existence is the only test, so deleting a thumbnail is enough to have it made again the next
    // time the row is built.
    if (QFileInfo::exists(thumbFile)) {
        picture = readImage(thumbFile);
    } else {
        QDir().mkpath(QFileInfo(thumbFile).absolutePath());
        const QImage image = readImage(path);
        // For an unreadable image no thumbnail is written, so it is tried again next time. The row
        // is still made, with an empty picture.
        if (!image.isNull()) {
            picture = backgroundThumbnail(image);
            saveThumbnail(picture, thumbFile);
        }
    }
    return newItem(path, QPixmap::fromImage(picture));
}

// Moves the thumbnail after its image. The target folder is made first because a rename creates no
// folders. If the rename fails, makeItem can build a new thumbnail later, so the result is not
// checked.
void Backgrounds::itemFileMoved(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(thumbnailPathOf(to)).absolutePath());
    QFile::rename(thumbnailPathOf(from), thumbnailPathOf(to));
}

void Backgrounds::itemFileRemoved(const QString& path) {
    // A missing thumbnail just makes the removal return false, which needs no handling.
    QFile::remove(thumbnailPathOf(path));
}

void Backgrounds::categoryCreated(const QString& folder) {
    QDir(folder).mkpath(QStringLiteral("thumbs"));
}

// Refusals come before anything is written: a file already inside the root, a name already taken,
// an unreadable image. With registerOnly nothing is copied, yet the row points to the root plus
// the file name, so the file must already lie there.
bool Backgrounds::importBackground(const QString& path, bool registerOnly) {
    const QString root = userRoot();
    QDir().mkpath(root);
    // Images already in the library are not imported again.
    if (!registerOnly && isInsideFolder(path, root))
        return false;
    const QString destination = root + QLatin1Char('/') + QFileInfo(path).fileName();
    if (!registerOnly && QFileInfo::exists(destination)) {
        tell(QStringLiteral("The destination folder already has a file called ") +
             QFileInfo(destination).fileName() + QLatin1Char('.'));
        return false;
    }
    const QString thumbFile = thumbnailPathOf(destination);
    QDir().mkpath(QFileInfo(thumbFile).absolutePath());
    // Decoding the whole image serves three ends: it proves that the file is an image, gives the
    // thumbnail and is the source of the re-encoded copy.
    const QImage image = readImage(path);
    if (image.isNull()) {
        tell(tr("%1 is no image that can be read.").arg(QFileInfo(path).fileName()));
        return false;
    }
    const QImage thumbnail = backgroundThumbnail(image);
    saveThumbnail(thumbnail, thumbFile);
    // The library keeps a re-encoded copy, or the file itself where no
    // encoder exists; a copy that was not written adds nothing.
    if (!registerOnly &&
        !(hasWriter(destination) ? image.save(destination) : QFile::copy(path, destination))) {
        tell(tr("%1 could not be written to %2.")
                 .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(root)));
        return false;
    }
    addItem(newItem(destination, QPixmap::fromImage(thumbnail)));
    // A batch from the Import button refreshes the list once after its loop, so only a registered
    // file refreshes it here.
    if (registerOnly)
        showAll();
    return true;
}

void Backgrounds::importButtonPressed() {
    const QStringList files = chooseFiles(QStringLiteral("Add Images"), imageFilter);
    if (files.isEmpty())
        return;
    // A file that is refused has already told the user why where a reason is given, and the loop
    // goes on with the next one.
    for (const QString& file : files)
        importBackground(file, false);
    Hub::instance()->toolSettings().updateBrowseFolder(QFileInfo(files.first()).absolutePath());
    showAll();
}

void Backgrounds::importOnceButtonPressed() {
    const QString file = m_chooseFile(QStringLiteral("Add Images"), browseFolder(), imageFilter);
    if (file.isEmpty())
        return;
    Hub::instance()->toolSettings().updateBrowseFolder(QFileInfo(file).absolutePath());
    // The dialog closes only if the scene took the image; otherwise it stays open for another
    // choice.
    if (Hub::instance()->sceneKeys().addBackgroundImage(file))
        accept();
}

void Backgrounds::onButtonPressed(const QString& path) {
    // When the scene does not take the image, the library stays open and the properties are not
    // refreshed.
    if (!Hub::instance()->sceneKeys().addBackgroundImage(path))
        return;
    Hub::instance()->updateProperties();
    reject();
}

bool Backgrounds::takesDroppedFile(const QString& path) const {
    return isImagePath(path);
}

void Backgrounds::importDroppedFile(const QString& path) {
    // Drops are copied into the root like imported files and meet the same refusals.
    importBackground(path, false);
}
