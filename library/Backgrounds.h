#pragma once

#include "library/CategoryLibrary.h"

#include <QPushButton>

#include <functional>

class QLabel;

// The button showing a background's thumbnail; the item handles its mouse.
class BackgroundIconButton : public QPushButton {
    Q_OBJECT

public:
    explicit BackgroundIconButton(QWidget* parent);

signals:
    void contextMenuClicked(QContextMenuEvent* event);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// One library image: its thumbnail above its name.
class BackgroundItem : public CategoryItem {
    Q_OBJECT

public:
    explicit BackgroundItem(QWidget* parent);

    void setName(const QString& name) override;
    QPixmap thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QPixmap& thumbnail);
    QPixmap dragPixmap() const override { return m_thumbnail; }
    BackgroundIconButton* iconButton() const { return m_iconButton; }

private:
    BackgroundIconButton* m_iconButton = nullptr;
    QLabel* m_nameLabel = nullptr;
    QPixmap m_thumbnail;
};

// The "Background Library": background images by category below
// Documents/Vexlora/Backgrounds and beside the program; a click makes one
// the scene background.
class Backgrounds : public CategoryLibrary {
    Q_OBJECT

public:
    // Roots default to the user's Documents folder and the program's folder.
    explicit Backgrounds(QWidget* parent = nullptr, QString userRoot = {},
                         QString includedRoot = {});

    // Lists an image: copied into the user root (re-encoded) with its
    // thumbnail; `registerOnly` for one already written there. False when
    // nothing was added.
    bool importBackground(const QString& path, bool registerOnly);

    // Tests replace the single-file dialog of Load; null restores it.
    using FileRunner = std::function<QString(const QString& caption, const QString& folder,
                                             const QString& filter)>;
    void setFileRunner(FileRunner runner);

    QPushButton* importButton() const { return m_importButton; }
    QPushButton* loadButton() const { return m_loadButton; }

public slots:
    void onButtonPressed(const QString& path);
    void importButtonPressed();
    void importOnceButtonPressed();

protected:
    CategoryItem* makeItem(const QString& path) override;
    void itemFileMoved(const QString& from, const QString& to) override;
    void itemFileRemoved(const QString& path) override;
    void categoryCreated(const QString& folder) override;
    bool takesDroppedFile(const QString& path) const override;
    void importDroppedFile(const QString& path) override;

private:
    BackgroundItem* newItem(const QString& path, const QPixmap& thumbnail);

    QPushButton* m_importButton = nullptr;
    QPushButton* m_loadButton = nullptr;
    FileRunner m_chooseFile;
};

// The picture of a thumbnail: 160 pixels wide for a wide image, else 90
// high, scaled fast.
QImage backgroundThumbnail(const QImage& image);
// D/thumbs/name of an image D/name.
QString thumbnailPathOf(const QString& path);
