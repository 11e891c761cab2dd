/*
 * Keeps the colour palettes in two lists, built-in ones read from resources and user ones stored
 * in a JSON file, plus the id of the active palette. initialize must run first: it fills both
 * lists and then settles the active id. Swatch edits pass through editSwatches, which swaps a
 * built-in palette for a user copy, runs the edit and saves. saveUserPalettes ends the edits of
 * user palettes: it writes the file, takes back the merged result and emits palettesChanged. That
 * replaces the user list, so pointers into it do not survive a save.
 */
#include "color/ColorPaletteStore.h"

#include "color/PaletteFileReader.h"
#include "color/PaletteJson.h"
#include "color/SwatchNames.h"
#include "io/JsonFiles.h"
#include "model/GlobalConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QUuid>

namespace {

// Also the id of the fallback palette, so returning to it works even when no built-in resource
// loads.
const QString essentialsId = QStringLiteral("builtin:essentials");

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

const QString paletteListKey = QStringLiteral("palettes");

QJsonObject envelope(const QList<ColorPalette>& palettes) {
    // The store file, exports and the size measurement share this shape, so a change here alters
    // all three.
    QJsonArray list;
    for (const ColorPalette& palette : palettes)
        list.append(writePaletteJson(palette));
    return {{QStringLiteral("version"), 1}, {paletteListKey, list}};
}

QList<ColorPalette> userPalettesOf(const QJsonObject& root) {
    QList<ColorPalette> palettes;
    // A missing key or one that is not an array yields no palettes. Entries without an id are
    // dropped, as nothing could look them up, and builtIn is cleared whatever the entry says.
    for (const QJsonValue& value : root.value(paletteListKey).toArray()) {
        ColorPalette palette = readPaletteJson(value.toObject());
        palette.builtIn = false;
        if (!palette.id.isEmpty())
            palettes.append(palette);
    }
    return palettes;
}

qint64 writtenBytes(const QList<ColorPalette>& palettes) {
    // Builds the whole file text just to count its bytes, so the cost grows with the palettes
    // passed in.
    return jsonFileText(envelope(palettes)).size();
}

bool askWithMessageBox(QWidget* parent, const QString& title, const QString& text) {
    // No is the default button, so a stray Enter does not count as consent.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

qsizetype swatchIndex(const QList<ColorSwatch>& swatches, const QString& id) {
    for (qsizetype i = 0; i < swatches.size(); ++i)
        if (swatches[i].id == id)
            return i;
    return -1;
}

QList<ColorSwatch> othersThan(const QList<ColorSwatch>& swatches, qsizetype index) {
    // Serves the name checks: with its own entry left out, a swatch that keeps its name is not
    // taken for a duplicate of itself. index must be valid, so callers test it first.
    QList<ColorSwatch> others = swatches;
    others.removeAt(index);
    return others;
}

} // namespace

ColorPaletteStore& ColorPaletteStore::instance() {
    static ColorPaletteStore store;
    return store;
}

QString ColorPaletteStore::userPalettesFilePath() {
    const QString folder = settingsFolderPath();
    // An empty path means there is no settings folder. Loading and saving then skip the file, and
    // user palettes live in memory only.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("palettes.json"));
}

void ColorPaletteStore::initialize(const ActivePaletteSetting& setting) {
    initialize(setting, builtInPaletteResources);
}

void ColorPaletteStore::initialize(const ActivePaletteSetting& setting,
                                   const QStringList& builtInResources) {
    m_setting = setting;
    // Both lists must be filled before findPalette can judge the stored id. The id of a palette
    // that no longer exists gives way to the essentials.
    loadBuiltInPalettes(builtInResources);
    loadUserPalettes();
    const QString stored = m_setting.read ? m_setting.read() : QString();
    m_activeId = findPalette(stored) ? stored : essentialsId;
    // The id is set and written here rather than through setActivePaletteId, so starting up emits
    // no activePaletteChanged.
    if (m_setting.write)
        m_setting.write(m_activeId);
}

void ColorPaletteStore::loadBuiltInPalettes(const QStringList& resources) {
    m_builtIn.clear();
    // A resource that cannot be opened, is not a JSON object or has no id is passed over, so one
    // bad entry does not cost the others.
    for (const QString& path : resources) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isObject())
            continue;
        ColorPalette palette = readPaletteJson(document.object());
        palette.builtIn = true;
        if (!palette.id.isEmpty())
            m_builtIn.append(palette);
    }
    if (!m_builtIn.isEmpty())
        return;
    // Reached when not one resource gave a palette, so the built-in list is never left empty. The
    // fixed swatch ids stay the same from run to run.
    ColorPalette fallback;
    fallback.id = essentialsId;
    fallback.name = tr("Essentials");
    fallback.builtIn = true;
    fallback.swatches = {{QStringLiteral("fallback01"), tr("White"),
                          GradientData::fromColor(QColor(255, 255, 255)), ColorSwatch::Preset},
                         {QStringLiteral("fallback02"), tr("Black"),
                          GradientData::fromColor(QColor(26, 26, 26)), ColorSwatch::Preset}};
    m_builtIn.append(fallback);
}

void ColorPaletteStore::loadUserPalettes() {
    // Results of an earlier load are cleared first, so each early return below leaves an empty
    // user list.
    m_user.clear();
    m_loadProblem.clear();
    m_file.hold({});
    const QString path = userPalettesFilePath();
    // A file that does not exist yet is the normal state before the first save and sets no load
    // problem.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QJsonObject root;
    QString problem;
    if (!m_file.load(path, root, &problem)) {
        // Kept aside, so that the next save cannot overwrite what may still be
        // recovered from it; the user is told where.
        const QString kept = keepUnreadableFile(path);
        m_loadProblem = kept.isEmpty()
                            ? tr("Your palettes could not be read (%1).").arg(problem)
                            : tr("Your palettes could not be read (%1); the file was kept as %2.")
                                  .arg(problem, QDir::toNativeSeparators(kept));
        return;
    }
    m_user = userPalettesOf(root);
}

const ColorPalette* ColorPaletteStore::findPalette(const QString& id) const {
    // Built-in palettes come first, so a user palette with the same id would be hidden by them.
    // The pointer leads into the list and goes stale once that list is changed or reloaded.
    for (const QList<ColorPalette>* list : {&m_builtIn, &m_user})
        for (const ColorPalette& palette : *list)
            if (palette.id == id)
                return &palette;
    return nullptr;
}

ColorPalette* ColorPaletteStore::findUserPalette(const QString& id) {
    // Searches the user list alone, so built-in palettes cannot be reached for writing this way.
    for (ColorPalette& palette : m_user)
        if (palette.id == id)
            return &palette;
    return nullptr;
}

void ColorPaletteStore::setActivePaletteId(const QString& id) {
    // Unknown ids and the current one are ignored without a write or a signal. A new palette must
    // therefore be in its list before it can be activated.
    if (!findPalette(id) || id == m_activeId)
        return;
    // Set before the signal, so listeners that query the store already see the new id.
    m_activeId = id;
    if (m_setting.write)
        m_setting.write(id);
    emit activePaletteChanged(id);
}

void ColorPaletteStore::saveUserPalettes() {
    const QString path = userPalettesFilePath();
    QString problem;
    QJsonObject root = envelope(m_user);
    // When the save fails, the edit stays in m_user and only the file lags behind. palettesChanged
    // still goes out below, because the list in memory did change.
    if (!path.isEmpty() && !m_file.save(path, root, &problem)) {
        emit saveFailed(tr("Your palettes could not be saved: %1").arg(problem));
    } else if (!path.isEmpty()) {
        // What another running copy added or changed meanwhile comes in.
        m_user = userPalettesOf(root);
        // The list taken back may no longer hold the active palette.
        if (!findPalette(m_activeId))
            setActivePaletteId(essentialsId);
    }
    emit palettesChanged();
}

QString ColorPaletteStore::appendUserPalette(ColorPalette palette, bool makeActive) {
    palette.builtIn = false;
    // Appended before it is activated, since setActivePaletteId ignores ids it cannot find.
    // Listeners get activePaletteChanged before palettesChanged.
    m_user.append(palette);
    if (makeActive)
        setActivePaletteId(palette.id);
    saveUserPalettes();
    return palette.id;
}

QString ColorPaletteStore::uniquePaletteName(const QString& name, const QString& excludedId) const {
    const QString trimmed = name.trimmed().isEmpty() ? tr("Palette") : name.trimmed();
    // Only user palettes count, so one may share its name with a built-in palette. excludedId
    // leaves out the palette being renamed.
    const auto taken = [this, &excludedId](const QString& candidate) {
        for (const ColorPalette& palette : m_user)
            if (palette.id != excludedId &&
                palette.name.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!taken(trimmed))
        return trimmed;
    // With Warm and Warm (2) taken, Warm becomes Warm (3). Past 999 the search stops and part of a
    // random id is added instead.
    for (int i = 2; i <= 999; ++i) {
        const QString candidate = tr("%1 (%2)").arg(trimmed).arg(i);
        if (!taken(candidate))
            return candidate;
    }
    return trimmed + QLatin1Char(' ') + newId().left(6);
}

QString ColorPaletteStore::createPalette(const QString& name) {
    ColorPalette palette;
    palette.id = newId();
    // An empty name becomes New palette. One made of spaces passes this test and turns into
    // Palette inside uniquePaletteName.
    palette.name = uniquePaletteName(name.isEmpty() ? tr("New palette") : name, QString());
    return appendUserPalette(palette, true);
}

QString ColorPaletteStore::duplicatePalette(const QString& id) {
    const ColorPalette* source = findPalette(id);
    if (!source)
        return {};
    // Copied by value because source may point into m_user, whose elements the append can move.
    ColorPalette copy = *source;
    copy.id = newId();
    copy.name = uniquePaletteName(tr("Copy of %1").arg(source->name), QString());
    // Swatches are named by id in links, so the duplicate's swatches get ids of their own to stay
    // apart from the originals.
    for (ColorSwatch& swatch : copy.swatches)
        swatch.id = newId();
    return appendUserPalette(copy, true);
}

QString ColorPaletteStore::createCustomCopy(const QString& id) {
    const ColorPalette* source = findPalette(id);
    // A user palette can be edited as it is, and an unknown id is handed back unchanged.
    if (!source || !source->builtIn)
        return id;
    // The swatch ids are kept, unlike in duplicatePalette. An edit begun on the built-in palette
    // looks up its swatch id in this copy, and with new ids it would find nothing.
    ColorPalette copy = *source;
    copy.id = newId();
    copy.name = uniquePaletteName(source->name + tr(" (custom)"), QString());
    return appendUserPalette(copy, true);
}

QString ColorPaletteStore::ensureEditablePalette(const QString& id, QWidget* parent) {
    // An empty result tells the caller not to edit: the id is unknown, there is no parent to ask
    // with, or the user said no. Otherwise the result may differ from id, as it names the new
    // copy.
    const ColorPalette* palette = findPalette(id);
    if (!palette)
        return {};
    if (!palette->builtIn)
        return id;
    if (!parent)
        return {};
    // m_question, when set, is asked in place of the message box.
    const Question& ask = m_question ? m_question : askWithMessageBox;
    if (!ask(parent, tr("Edit built-in palette"),
             tr("\"%1\" is a built-in palette. Create a custom copy to edit?").arg(palette->name)))
        return {};
    return createCustomCopy(id);
}

bool ColorPaletteStore::renamePalette(const QString& id, const QString& name) {
    const QString trimmed = name.trimmed();
    ColorPalette* palette = findUserPalette(id);
    if (trimmed.isEmpty() || !palette)
        return false;
    // The palette's own id is excluded, so changing Warm to warm gives warm and not warm (2).
    palette->name = uniquePaletteName(trimmed, id);
    saveUserPalettes();
    return true;
}

bool ColorPaletteStore::deletePalette(const QString& id) {
    const ColorPalette* palette = findPalette(id);
    if (!palette || palette->builtIn || !findUserPalette(id))
        return false;
    m_user.removeIf([&id](const ColorPalette& candidate) { return candidate.id == id; });
    // Done after the removal but before the save, so the setting no longer names the deleted
    // palette when palettesChanged goes out.
    if (m_activeId == id)
        setActivePaletteId(essentialsId);
    saveUserPalettes();
    return true;
}

bool ColorPaletteStore::editSwatches(const QString& paletteId, QWidget* parent,
                                     const std::function<bool(QList<ColorSwatch>&)>& edit) {
    const QString editable = ensureEditablePalette(paletteId, parent);
    // Looked up only now, because making the copy appends to m_user and saves it, which would
    // leave an earlier pointer stale.
    ColorPalette* palette = editable.isEmpty() ? nullptr : findUserPalette(editable);
    // An edit that returns false must leave the swatches untouched, since its changes would be
    // neither saved nor signalled.
    if (!palette || !edit(palette->swatches))
        return false;
    saveUserPalettes();
    return true;
}

bool ColorPaletteStore::addSwatch(const QString& paletteId, const GradientData& paint,
                                  const QString& name, QWidget* parent) {
    return editSwatches(paletteId, parent, [&](QList<ColorSwatch>& swatches) {
        // Refuses at the limit, before anything is changed.
        if (swatches.size() >= maxPaletteSwatches)
            return false;
        ColorSwatch swatch;
        swatch.id = newId();
        swatch.paint = paint;
        // Normalised before naming, because autoSwatchName is given this paint to derive the name
        // from.
        swatch.paint.normalize();
        swatch.name = name.isEmpty() ? autoSwatchName(swatch.paint, swatches)
                                     : uniqueSwatchName(swatches, name);
        swatches.append(swatch);
        return true;
    });
}

bool ColorPaletteStore::updateSwatch(const QString& paletteId, const QString& swatchId,
                                     const GradientData& paint, const QString& name,
                                     QWidget* parent) {
    return editSwatches(paletteId, parent, [&](QList<ColorSwatch>& swatches) {
        const qsizetype index = swatchIndex(swatches, swatchId);
        if (index < 0)
            return false;
        swatches[index].paint = paint;
        swatches[index].paint.normalize();
        // A blank name keeps the old one, so the paint can be changed alone.
        if (!name.trimmed().isEmpty())
            swatches[index].name = uniqueSwatchName(othersThan(swatches, index), name.trimmed());
        return true;
    });
}

bool ColorPaletteStore::renameSwatch(const QString& paletteId, const QString& swatchId,
                                     const QString& name, QWidget* parent) {
    const QString trimmed = name.trimmed();
    // Tested before editSwatches, so a blank name never brings up the question about copying a
    // built-in palette.
    if (trimmed.isEmpty())
        return false;
    return editSwatches(paletteId, parent, [&](QList<ColorSwatch>& swatches) {
        const qsizetype index = swatchIndex(swatches, swatchId);
        if (index < 0)
            return false;
        swatches[index].name = uniqueSwatchName(othersThan(swatches, index), trimmed);
        return true;
    });
}

bool ColorPaletteStore::removeSwatch(const QString& paletteId, const QString& swatchId,
                                     QWidget* parent) {
    return editSwatches(paletteId, parent, [&](QList<ColorSwatch>& swatches) {
        // If a built-in palette was just copied, this finds the matching swatch in the copy, whose
        // swatch ids are unchanged.
        const qsizetype index = swatchIndex(swatches, swatchId);
        if (index < 0)
            return false;
        swatches.removeAt(index);
        return true;
    });
}

bool ColorPaletteStore::moveSwatch(const QString& paletteId, int from, int to, QWidget* parent) {
    return editSwatches(paletteId, parent, [&](QList<ColorSwatch>& swatches) {
        // Both are positions in the present list, and to is where the swatch ends up: moving 0 to
        // 2 turns A, B, C into B, C, A. Equal positions return false, which spares a save.
        if (from < 0 || to < 0 || from >= swatches.size() || to >= swatches.size() || from == to)
            return false;
        swatches.move(from, to);
        return true;
    });
}

bool ColorPaletteStore::exportPalette(const QString& id, const QString& path) {
    const ColorPalette* palette = findPalette(id);
    // Built-in palettes can be exported too. The file has the layout of the store file with one
    // palette in it, under a size limit of its own.
    return palette && writeJsonFileAtomically(path, envelope({*palette}), maxPaletteFileBytes);
}

ColorPalette ColorPaletteStore::importedForm(ColorPalette palette) {
    // A new id each time lets the same file be imported twice without two palettes sharing an id.
    // Swatch ids from the file are kept, and only missing ones are made.
    palette.id = newId();
    palette.builtIn = false;
    for (ColorSwatch& swatch : palette.swatches)
        if (swatch.id.isEmpty())
            swatch.id = newId();
    return palette;
}

qint64 ColorPaletteStore::storedPaletteBytes(const ColorPalette& palette) {
    // Its text in the list and the comma before it.
    static const qint64 emptyStore = writtenBytes({});
    // If an empty store took 40 bytes and one with just this palette 340, the palette would count
    // as 301. The comma is counted for a first palette too.
    return writtenBytes({palette}) - emptyStore + 1;
}

PaletteRoom ColorPaletteStore::importRoom() const {
    return {maxStoreBytes - writtenBytes(m_user), maxUserPalettes - int(m_user.size())};
}

PaletteImportResult ColorPaletteStore::importPalettes(const QString& path) {
    return addImportedPalettes(readPaletteFile(path, importRoom()));
}

PaletteImportResult ColorPaletteStore::addImportedPalettes(const PaletteFileRead& read) {
    PaletteImportResult result;
    // A cancelled read yields neither a count nor a message, so the caller has nothing to report.
    if (read.cancelled)
        return result;
    if (!read.error.isEmpty()) {
        result.errorMessage = read.error;
        return result;
    }
    // An empty list with full set means the limits stopped the read before its first palette. That
    // case goes on to the note about the limits below.
    if (read.palettes.isEmpty() && !read.full) {
        result.errorMessage = tr("No palettes found in file.");
        return result;
    }
    // Measured as the file is written, with the names the store gives.
    qint64 room = importRoom().bytes;
    bool full = read.full;
    for (const ColorPalette& taken : read.palettes) {
        ColorPalette palette = importedForm(taken);
        // Names are compared with m_user, which already holds the palettes added by this loop: two
        // called Warm in one file become Warm and Warm (2).
        palette.name = uniquePaletteName(
            palette.name.isEmpty() ? tr("Imported palette") : palette.name, QString());
        const qint64 bytes = storedPaletteBytes(palette);
        // Stops at the first palette that does not fit, even if a smaller one follows, so the
        // palettes added are an unbroken run from the start of the list.
        if (m_user.size() >= maxUserPalettes || bytes > room) {
            full = true;
            break;
        }
        room -= bytes;
        m_user.append(palette);
        ++result.added;
    }
    // Notes can accompany a successful import, so added, not errorMessage, tells whether anything
    // came in. The shift by 20 turns bytes into MiB, for example 3145728 into 3.
    QStringList notes;
    if (full)
        notes.append(tr("Your palettes may hold at most %1 palettes and %2 MiB together: "
                        "the import stopped there, after %3 of the file's palettes.")
                         .arg(maxUserPalettes)
                         .arg(maxStoreBytes >> 20)
                         .arg(result.added));
    if (read.skipped > 0)
        notes.append(tr("%n entries of the file are not palettes and were passed over.", nullptr,
                        read.skipped));
    result.errorMessage = notes.join(QLatin1Char('\n'));
    // Saved once for the whole file rather than per palette. None of the new palettes is made
    // active.
    if (result.added > 0)
        saveUserPalettes();
    return result;
}
