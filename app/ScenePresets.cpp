/*
 * Fills a combo box with fixed scene sizes and keeps the last chosen one in the user's settings
 * file. Items carry their size as item data, and that data, not the text, is what gets matched,
 * stored and returned. The combo has to be filled before the remembered preset is selected, since
 * the selection searches the items present.
 */
#include "app/ScenePresets.h"

#include "tools/DialogAccessibility.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

struct ScenePreset {
    const char* text;
    int width;
    int height;
};

// QT_TRANSLATE_NOOP only marks the texts for the translation tools; fillScenePresets translates
// them at run time. Both have to name the same context, QObject, or the translations are not
// found.
constexpr ScenePreset scenePresets[] = {
    {QT_TRANSLATE_NOOP("QObject", "16:9 Widescreen (1920\u00d71080)"), 1920, 1080},
    {QT_TRANSLATE_NOOP("QObject", "9:16 Vertical (1080\u00d71920)"), 1080, 1920},
    {QT_TRANSLATE_NOOP("QObject", "1:1 Square (1080\u00d71080)"), 1080, 1080},
    {QT_TRANSLATE_NOOP("QObject", "4:3 Classic (1440\u00d71080)"), 1440, 1080},
};

const QSize fallbackSceneSize(1920, 1080);

// The group "startup" of the user's settings file.
class StartupSettings {
public:
    // The group stays open for the object's lifetime, so keys used through operator-> are
    // relative: sceneWidth is stored as startup/sceneWidth.
    StartupSettings()
        : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                     QStringLiteral("Vexlora")) {
        m_settings.beginGroup(QStringLiteral("startup"));
    }
    ~StartupSettings() { m_settings.endGroup(); }
    QSettings* operator->() { return &m_settings; }

private:
    QSettings m_settings;
};

} // namespace

void fillScenePresets(QComboBox* combo) {
    combo->clear();
    for (const ScenePreset& preset : scenePresets)
        combo->addItem(QCoreApplication::translate("QObject", preset.text),
                       QSize(preset.width, preset.height));
}

void selectRememberedPreset(QComboBox* combo) {
    StartupSettings settings;
    const QSize remembered(settings->value(QStringLiteral("sceneWidth"), 1920).toInt(),
                           settings->value(QStringLiteral("sceneHeight"), 1080).toInt());
    int index = 0;
    for (int i = 0; i < combo->count(); ++i) {
        // Both sides have to match: a remembered 1080 by 1920 picks index 1, while 1000 by 1000
        // matches nothing and leaves index 0.
        if (combo->itemData(i).toSize() == remembered) {
            index = i;
            break;
        }
    }
    // An empty combo has no item 0 to select; -1 stands for no current item.
    combo->setCurrentIndex(combo->count() > 0 ? index : -1);
}

void storeRememberedPreset(QComboBox* combo) {
    const QSize size = combo->currentData().toSize();
    if (!size.isValid())
        return;
    StartupSettings settings;
    settings->setValue(QStringLiteral("sceneWidth"), size.width());
    settings->setValue(QStringLiteral("sceneHeight"), size.height());
    settings->sync();
}

QSize presetSceneSize(const QComboBox* combo) {
    const QSize size = combo->currentData().toSize();
    // An item without a size gives -1 by -1, which fails this test too.
    return size.width() >= 100 && size.height() >= 100 ? size : fallbackSceneSize;
}

NewScenePresetDialog::NewScenePresetDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("New Scene"));
    setModal(true);

    m_combo = new QComboBox(this);
    m_combo->setMinimumWidth(240);
    fillScenePresets(m_combo);
    selectRememberedPreset(m_combo);

    auto* presetRow = new QHBoxLayout;
    auto* label = new QLabel(tr("Preset:"), this);
    label->setBuddy(m_combo);
    presetRow->addWidget(label);
    presetRow->addWidget(m_combo, 1);

    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    ok->setDefault(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(presetRow);
    layout->addLayout(buttonRow);

    connect(ok, &QPushButton::clicked, this, &NewScenePresetDialog::acceptPreset);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    applyDialogAccessibility(this, tr("New Scene"),
                             tr("Choose a scene size preset for the new project."));
}

// Fills the public size before accept(), because accept() ends exec() and the caller reads the
// fields next.
void NewScenePresetDialog::acceptPreset() {
    const QSize size = presetSceneSize(m_combo);
    sceneWidth = size.width();
    sceneHeight = size.height();
    storeRememberedPreset(m_combo);
    accept();
}
