#pragma once

#include "color/PaletteFileReader.h"
#include "io/JsonStoreFile.h"
#include "model/ColorPalette.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct PaletteImportResult {
    int added = 0;
    QString errorMessage; // what was refused or passed over; empty when all came in
};

// Where the active palette id is remembered ("palettes/activePaletteId" of
// the per-user settings); either function may be empty.
struct ActivePaletteSetting {
    std::function<QString()> read;
    std::function<void(const QString&)> write;
};

// The palettes the colour panels offer: the built-in ones compiled into the
// program, the user's own ("palettes.json" beside the settings file, saved
// after every change) and which one is active. One per process, GUI thread
// only.
class ColorPaletteStore : public QObject {
    Q_OBJECT

public:
    static ColorPaletteStore& instance();

    // Loads the built-in palettes (the program's resources unless told
    // otherwise), the user palettes and the active id. Emits nothing.
    void initialize(const ActivePaletteSetting& setting);
    void initialize(const ActivePaletteSetting& setting, const QStringList& builtInResources);

    const QList<ColorPalette>& builtInPalettes() const { return m_builtIn; }
    const QList<ColorPalette>& userPalettes() const { return m_user; }
    QString activePaletteId() const { return m_activeId; }
    // Built-in palettes first; null when no palette has the id.
    const ColorPalette* findPalette(const QString& id) const;
    ColorPalette* findUserPalette(const QString& id);
    void setActivePaletteId(const QString& id);

    QString createPalette(const QString& name);
    // Empty when no palette has the id.
    QString duplicatePalette(const QString& id);
    // A user copy of a built-in palette, keeping its swatch ids; any other id
    // comes back unchanged.
    QString createCustomCopy(const QString& id);
    // The id a swatch edit may change: a user palette's own, a custom copy of
    // a built-in one when the user agrees, else empty.
    QString ensureEditablePalette(const QString& id, QWidget* parent);
    bool renamePalette(const QString& id, const QString& name);
    bool deletePalette(const QString& id);

    bool addSwatch(const QString& paletteId, const GradientData& paint, const QString& name,
                   QWidget* parent);
    bool updateSwatch(const QString& paletteId, const QString& swatchId, const GradientData& paint,
                      const QString& name, QWidget* parent);
    bool renameSwatch(const QString& paletteId, const QString& swatchId, const QString& name,
                      QWidget* parent);
    bool removeSwatch(const QString& paletteId, const QString& swatchId, QWidget* parent);
    bool moveSwatch(const QString& paletteId, int from, int to, QWidget* parent);

    // Writes one palette to a file, atomically; the store does not change.
    bool exportPalette(const QString& id, const QString& path);
    // readPaletteFile within importRoom, then addImportedPalettes.
    PaletteImportResult importPalettes(const QString& path);
    // What an import may still add.
    PaletteRoom importRoom() const;
    // Adds the palettes read, under fresh ids and unique names, while the
    // store holds them, and saves; the rest are refused with the reason.
    PaletteImportResult addImportedPalettes(const PaletteFileRead& read);
    // A file's palette as the store keeps it: a fresh id, every swatch with
    // one. Any thread.
    static ColorPalette importedForm(ColorPalette palette);
    // What the palette adds to the store's file as it is written. Any thread.
    static qint64 storedPaletteBytes(const ColorPalette& palette);
    // Trimmed ("Palette" when blank), unique among the user palettes other
    // than excludedId ignoring case: "name (2)" … "name (999)".
    QString uniquePaletteName(const QString& name, const QString& excludedId) const;

    // Asks whether to copy a built-in palette before an edit; a question box
    // over the parent unless replaced (tests).
    using Question =
        std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
    void setQuestion(Question question) { m_question = std::move(question); }
    // "palettes.json" beside the settings file.
    static QString userPalettesFilePath();
    // Files past this size are refused unread, and the store never writes one.
    static constexpr qint64 maxPaletteFileBytes = 256LL * 1024 * 1024;
    // Swatches one palette may hold. The largest shipped palette has 32 and
    // the largest colour table the program writes (an indexed GIF frame) 256;
    // four times that leaves room for hand-made palettes while the panel
    // still shows them at once.
    static constexpr int maxPaletteSwatches = 1024;
    // What an import fills the user's palettes up to: palettes, and bytes of
    // the file as it is written; well under the load cap, so that edits
    // after an import still save.
    static constexpr int maxUserPalettes = 512;
    static constexpr qint64 maxStoreBytes = maxPaletteFileBytes / 4;
    // Why the user's palettes file was set aside at the last start (it is
    // kept under another name); empty when it loaded.
    const QString& loadProblem() const { return m_loadProblem; }

signals:
    void palettesChanged();
    void activePaletteChanged(const QString& id);
    // A change could not be written; it lives in memory until the next save.
    void saveFailed(const QString& message);

private:
    ColorPaletteStore() = default;
    void loadBuiltInPalettes(const QStringList& resources);
    void loadUserPalettes();
    // Saves the user list, merged with what another running copy saved
    // meanwhile, then tells the listeners.
    void saveUserPalettes();
    bool editSwatches(const QString& paletteId, QWidget* parent,
                      const std::function<bool(QList<ColorSwatch>&)>& edit);
    QString appendUserPalette(ColorPalette palette, bool makeActive);

    ActivePaletteSetting m_setting;
    JsonStoreFile m_file{QStringLiteral("palettes"), maxPaletteFileBytes};
    QList<ColorPalette> m_builtIn;
    QList<ColorPalette> m_user;
    QString m_activeId;
    QString m_loadProblem;
    Question m_question;
};
