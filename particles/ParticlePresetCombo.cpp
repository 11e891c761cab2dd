/*
 * Fills a combo box with presets and actions, and turns a pick into a presetChosen signal or a
 * file operation. Each selectable row carries a text tag as its item data, and activate() chooses
 * what to do by that tag, not by row number. m_currentPresetId holds the tag of the preset in
 * force, empty for none, and selectCurrent() brings the shown row back in line with it after a
 * pick, a rebuild or markCustom(). Saving, importing and deleting change the stored presets first
 * and rebuild the rows afterwards.
 */
#include "particles/ParticlePresetCombo.h"

#include "particles/ParticlePreset.h"
#include "particles/ParticlePresetStore.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStandardItemModel>

namespace {

const QString headerData = QStringLiteral("hdr:");
// The prefix keeps a file base name apart from the other tags: a user preset "rain" is tagged
// "user:rain", while built-in ids are used as they are.
const QString userPrefix = QStringLiteral("user:");

void addHeader(QComboBox* box, const QString& text) {
    box->addItem(text, headerData);
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    // Disabling works through the standard item model a combo box has by default; with another
    // model the heading would stay an ordinary row. The row just added is the last one, hence
    // count() - 1.
    if (QStandardItem* item = model ? model->item(box->count() - 1) : nullptr) {
        item->setEnabled(false);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
}

} // namespace

ParticlePresetDialogs modalParticlePresetDialogs() {
    ParticlePresetDialogs dialogs;
    dialogs.askPresetName = [](QWidget* parent) {
        bool ok = false;
        const QString name =
            QInputDialog::getText(parent, QObject::tr("Save Preset"), QObject::tr("Preset name:"),
                                  QLineEdit::Normal, QString(), &ok);
        // Cancelling and confirming an empty name give the same empty answer, which savePreset()
        // takes as nothing to do.
        return ok ? name : QString();
    };
    dialogs.askImportPath = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QObject::tr("Import Preset"), QString(),
                                            QObject::tr("Particle Presets (*.vxparticle)"));
    };
    dialogs.askExportPath = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, QObject::tr("Export Preset"), suggested,
                                            QObject::tr("Particle Presets (*.vxparticle)"));
    };
    dialogs.askPresetToDelete = [](QWidget* parent, const QStringList& names) {
        bool ok = false;
        // The false makes the list read-only, so the answer is exactly one of the names and
        // deletePreset() can match on it.
        const QString name =
            QInputDialog::getItem(parent, QObject::tr("Delete Preset"),
                                  QObject::tr("Preset to delete:"), names, 0, false, &ok);
        return ok ? name : QString();
    };
    dialogs.warn = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text);
    };
    dialogs.inform = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::information(parent, title, text);
    };
    return dialogs;
}

ParticlePresetCombo::ParticlePresetCombo(int kind, std::function<SceneFx()> current,
                                         QWidget* parent)
    : QComboBox(parent)
    , m_kind(kind)
    , m_current(std::move(current))
    , m_dialogs(modalParticlePresetDialogs()) {
    setMaxVisibleItems(28);
    rebuild();
    // activated fires on the user's picks only, also when the shown row is picked again.
    // Reapplying a preset therefore works, and setCurrentIndex() in selectCurrent() does not come
    // back here.
    connect(this, &QComboBox::activated, this, &ParticlePresetCombo::activate);
}

void ParticlePresetCombo::markCustom() {
    m_currentPresetId.clear();
    selectCurrent();
}

void ParticlePresetCombo::rebuild() {
    const QSignalBlocker blocker(this);
    clear();
    // Has to be row 0, because selectCurrent() falls back to that index.
    addItem(tr("(Custom)"), QString());
    QString category;
    bool first = true;
    for (const ParticlePreset& preset : builtInParticlePresets(m_kind)) {
        // The first flag gives the opening group its heading even if its category is empty and so
        // equals the initial value of category.
        if (first || preset.category != category) {
            insertSeparator(count());
            addHeader(this, preset.category);
            category = preset.category;
            first = false;
        }
        addItem(QStringLiteral("   ") + preset.name, preset.id);
    }
    const QList<ParticlePreset> own = listUserParticlePresets(m_kind);
    if (!own.isEmpty()) {
        insertSeparator(count());
        addHeader(this, tr("My Presets"));
        for (const ParticlePreset& preset : own)
            addItem(QStringLiteral("   ") + preset.name, userPrefix + preset.id);
    }
    insertSeparator(count());
    addItem(tr("Save Current as Preset..."), QStringLiteral("act:save"));
    addItem(tr("Import Preset..."), QStringLiteral("act:import"));
    addItem(tr("Export Current..."), QStringLiteral("act:export"));
    if (!own.isEmpty())
        addItem(tr("Delete a Preset..."), QStringLiteral("act:delete"));
    selectCurrent();
}

void ParticlePresetCombo::selectCurrent() {
    const QSignalBlocker blocker(this);
    const int index = findData(m_currentPresetId);
    // An id without a row, such as "user:rain" once that file is gone, shows row 0.
    setCurrentIndex(m_currentPresetId.isEmpty() || index < 0 ? 0 : index);
}

// By now the box already shows the picked row, even if it is an action. The closing
// selectCurrent() puts the preset in force back on view, for example after an export.
void ParticlePresetCombo::activate(int index) {
    const QString data = itemData(index).toString();
    if (data == QLatin1String("act:save")) {
        savePreset();
    } else if (data == QLatin1String("act:import")) {
        importPreset();
    } else if (data == QLatin1String("act:export")) {
        exportPreset();
    } else if (data == QLatin1String("act:delete")) {
        deletePreset();
    } else if (data.startsWith(QLatin1String("builtin:"))) {
        for (const ParticlePreset& preset : builtInParticlePresets(m_kind)) {
            if (preset.id == data) {
                // Set before the signal, so a slot sees the new id and a markCustom() called from
                // a slot is not overwritten afterwards.
                m_currentPresetId = data;
                emit presetChosen(preset.fx);
                break;
            }
        }
    } else if (data.startsWith(userPrefix)) {
        const QString id = data.mid(userPrefix.size());
        // The stored presets are listed anew; an id no longer among them emits nothing and leaves
        // the current preset in force.
        for (const ParticlePreset& preset : listUserParticlePresets(m_kind)) {
            if (preset.id == id) {
                m_currentPresetId = data;
                emit presetChosen(preset.fx);
                break;
            }
        }
    } else if (data.isEmpty()) {
        m_currentPresetId.clear();
    }
    selectCurrent();
}

void ParticlePresetCombo::savePreset() {
    const QString name = m_dialogs.askPresetName(this).trimmed();
    if (name.isEmpty())
        return;
    const QString id = saveUserParticlePreset(name, m_current());
    if (id.isEmpty()) {
        m_dialogs.warn(this, tr("Save Preset"), tr("The preset could not be saved."));
        return;
    }
    // Set before rebuild(), which then selects the new row. No signal is needed, as the saved
    // settings are the ones the card already has.
    m_currentPresetId = userPrefix + id;
    rebuild();
}

void ParticlePresetCombo::importPreset() {
    const QString path = m_dialogs.askImportPath(this);
    if (path.isEmpty())
        return;
    QString error;
    const QString id = importParticlePresetFile(path, &error);
    if (id.isEmpty()) {
        m_dialogs.warn(this, tr("Import Preset"), error);
        return;
    }
    rebuild();
    // The import may be of another kind, so only its presence in this kind's list makes it
    // current. The second rebuild() selects its row before the signal goes out.
    for (const ParticlePreset& preset : listUserParticlePresets(m_kind)) {
        if (preset.id == id) {
            m_currentPresetId = userPrefix + id;
            rebuild();
            emit presetChosen(preset.fx);
            return;
        }
    }
    m_dialogs.inform(this, tr("Import Preset"),
                     tr("The preset was imported, but it is for a different effect type."));
}

void ParticlePresetCombo::exportPreset() {
    QString suggested = tr("My Effect");
    const int shown = findData(m_currentPresetId);
    // Row texts are indented by three spaces, so "   Rain" is trimmed to suggest
    // "Rain.vxparticle".
    if (!m_currentPresetId.isEmpty() && shown >= 0)
        suggested = itemText(shown).trimmed();
    const QString path = m_dialogs.askExportPath(this, suggested + QStringLiteral(".vxparticle"));
    if (path.isEmpty())
        return;
    QString error;
    // The preset is named after the chosen file, less its last suffix: "a.b.vxparticle" gives
    // "a.b".
    if (!exportParticlePresetFile(path, QFileInfo(path).completeBaseName(), m_current(), &error))
        m_dialogs.warn(this, tr("Export Preset"), error);
}

void ParticlePresetCombo::deletePreset() {
    const QList<ParticlePreset> own = listUserParticlePresets(m_kind);
    QStringList names;
    for (const ParticlePreset& preset : own)
        names.append(preset.name);
    if (names.isEmpty())
        return;
    const QString name = m_dialogs.askPresetToDelete(this, names);
    for (const ParticlePreset& preset : own) {
        if (name.isEmpty() || preset.name != name)
            continue;
        deleteUserParticlePreset(preset.id);
        // Clearing the id makes the rebuild show "(Custom)"; no signal goes out, so the card keeps
        // its effect.
        if (m_currentPresetId == userPrefix + preset.id)
            m_currentPresetId.clear();
        break;
    }
    rebuild();
}
