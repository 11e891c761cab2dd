#pragma once

#include "assets/PackContainer.h"
#include "io/JsonFiles.h"
#include "io/JsonStoreFile.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

// One of the user's own stamp brushes.
struct UserStamp {
    QString id; // stable identity, never empty in the store
    QString name;
    int brushIndex = -1; // index in the brush catalogue once registered
    int cellSize = 64;
    int variantCount = 1;
};

struct UserStampImportResult {
    QString error; // empty on success
    QString id;
    int brushIndex = -1;
    int count = 0;
    int cellSize = 0;
};

// A stamp brush holds at most this many variant images.
constexpr int kMaxStampVariants = 32;
// Import never makes a larger cell; a stored one past it is a damaged record.
constexpr int kMaxStampCellSize = 256;

QString userStampsFilePath();
// The folder that holds one sub-folder of PNG variants per stamp.
QString userStampLibraryPath();

// An opaque picture becomes a white mask whose alpha is its darkness; an image
// with any transparency keeps its own alpha.
QImage toStampMask(const QImage& image);
// The image scaled into the middle of a cell-by-cell square, as a white mask.
QImage fitStampImage(const QImage& image, int cellSize);

// A picture read for a new stamp: its mask, shrunk at once to the largest
// cell, and the cell its own size asks for. Null for a null image.
struct StampVariantMask {
    QImage mask;
    int cellSize = 64;
};
StampVariantMask stampVariantMask(const QImage& image);
bool loadStampVariant(const QString& path, int cellSize, QPixmap& out, QString* error);
bool saveStampImage(const QImage& image, const QString& path, UserStampImportResult* result);

// A new stamp's variants fitted to one cell and written to its own folder,
// not yet registered. Made on any thread.
struct PreparedStamp {
    QString error; // empty on success
    QString id;
    int cellSize = 0;
    QStringList savedPaths;
};
// At most kMaxStampVariants variants, each already made a mask (stampVariantMask).
PreparedStamp prepareStampImages(const QList<StampVariantMask>& variants);
// Removes the folder of a stamp that will not be registered.
void discardPreparedStamp(const PreparedStamp& prepared);

// The user's stamp brushes ("user-stamps.json" and the "stamps" folder), held
// by the Director. GUI thread only.
class UserStampStore {
public:
    // Replaces the list with the stored stamps, registering each under its
    // saved index. A missing file is an empty store; an unreadable one gives
    // false and is kept aside.
    bool loadUserStamps();
    // Writes the list atomically, merged with what another running copy
    // saved meanwhile: its new stamps are registered here too, the ones it
    // deleted leave. False when it could not be written.
    bool saveUserStamps();
    // Makes one new stamp of the image files, one variant each. Not saved.
    UserStampImportResult importStampImages(const QStringList& paths, const QString& name);
    // Registers a prepared stamp under a unique form of name; its folder goes
    // when that fails. Not saved.
    UserStampImportResult registerPreparedStamp(const PreparedStamp& prepared, const QString& name);
    // Removes the stamp's folder, its record and its catalogue entry. Not saved.
    bool deleteUserStamp(int brushIndex, QString* error);
    // Puts the stamp's variant images and display name into a pack being written.
    void exportStampToPack(int brushIndex, PackAssetMap& assets) const;

    bool containsBrushIndex(int brushIndex) const;
    // The id of the record with this brush index; empty when there is none.
    QString stampIdForBrushIndex(int brushIndex) const;
    // The brush index of a "user-stamp" reference by id (exact); -1 otherwise.
    int brushIndexForStampRef(const QString& kind, const QString& id) const;
    // The trimmed name, or "name (n)" when another stamp has it (case ignored).
    QString uniqueStampName(const QString& name) const;
    // The stamp's own folder inside the stamp library, derived from the
    // library and the sanitised id; empty when no such folder can be named.
    static QString stampFolderPath(const QString& id);

    QList<UserStamp> stamps;

private:
    bool registerNewStamp(UserStamp& record, const QStringList& savedPaths);
    // Registers the record, at its saved slot when that is free; brushIndex
    // becomes the slot it got.
    static bool restoreStamp(UserStamp& record);
    // The file's records, one per id and slot, by ascending slot.
    static QList<UserStamp> recordsOf(const QJsonObject& root);
    QJsonObject recordsJson() const;
    // Registers the file's records this store lacks and lets go of those it
    // no longer lists; what it holds then is what a save merges against.
    void takeInRecords(const QJsonObject& root);

    JsonStoreFile m_file{QStringLiteral("entries")};
};
