/*
 * Lets brush panel tests run without the program around them. FakeBrushServices puts itself in
 * place of the process-wide services and counts or lists the calls made to it, while
 * ScriptedDialogs answers each dialog from fields set beforehand and logs what was asked. Build
 * the fake before the code that looks the services up and keep it alive as long as that code runs.
 * The free functions reach the panel's stored settings and find its buttons.
 */
#pragma once

#include "assets/BrushAssetSources.h"
#include "assets/BrushLibrary.h"
#include "assets/UserStampStore.h"
#include "brushes/BrushPanelDialogs.h"
#include "color/BrushPanelServices.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QSettings>
#include <QToolButton>

#include <deque>
#include <functional>
#include <optional>

// Stands in for the Director: a project preset table, a preset library, a
// stamp store and a canvas that renders nothing but counts what it is asked.
class FakeBrushServices : public BrushPanelServices {
public:
    // Stands in for the services installed before (the program's, in a
    // process that has built one) and gives them back after, so that the
    // tests after it in the process reach the program's library again.
    FakeBrushServices()
        : previous(&brushPanelServices())
        , previousStamps(brushAssetSources().userStamps) {
        // The old pointers were saved in the initializer list, before they are replaced here. The
        // stamps member is already built when this body runs, so its address can be handed out.
        setBrushPanelServices(this);
        brushAssetSources().userStamps = &stamps;
    }
    // Runs before the members are destroyed, so the global pointers leave this object while it is
    // still whole. Nested fakes must go in reverse order, because each restores what it found.
    ~FakeBrushServices() override {
        setBrushPanelServices(previous);
        brushAssetSources().userStamps = previousStamps;
    }

    ProjectBrushPresets* projectBrushPresets() override { return &table; }
    void markBrushPresetsModified() override { ++modified; }
    BrushLibrary* brushLibrary() override { return &library; }
    UserStampStore* userStampStore() override { return &stamps; }
    QPixmap renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings, const QColor&,
                                           const QSize& size) override {
        // Only the settings and the size are kept; the colour is not recorded.
        renders.append({settings, size});
        return {}; // the panel falls back to the CPU preview
    }
    void invalidateBrushTexture(int index) override { invalidated.append(index); }
    void clearStampCache() override { ++stampCacheClears; }

    // Appends a preset and gives its id.
    QString addPreset(int brushIndex, const QString& name, double spacing = -1) {
        // The spacing is overridden only when it is above zero; the default of -1, and 0 as well,
        // leave the brush's own spacing in force.
        StrokeBrushSettings settings(brushIndex);
        if (spacing > 0)
            settings.setOverride(BrushSetting::Spacing, spacing);
        return library.addPreset(settings, name);
    }
    QStringList presetNames() const {
        QStringList names;
        for (const BrushLibraryEntry& entry : library.entries())
            names.append(entry.name);
        return names;
    }

    struct Render {
        StrokeBrushSettings settings;
        QSize size;
    };

    ProjectBrushPresets table;
    int modified = 0;
    BrushLibrary library;
    UserStampStore stamps;
    QList<Render> renders;
    QList<int> invalidated;
    int stampCacheClears = 0;

private:
    BrushPanelServices* previous = nullptr;
    UserStampStore* previousStamps = nullptr;
};

// Answers the panel's dialogs from a script and records what was asked.
class ScriptedDialogs : public BrushPanelDialogs {
public:
    // The kind is one of question, warning, information, open, save, text or menu. For save and
    // text prompts the text field holds the proposed value; for open and menu it stays empty.
    struct Message {
        QString kind;
        QString title;
        QString text;
    };

    bool question(QWidget* parent, const QString& title, const QString& text) override {
        record(parent, "question", title, text);
        return answerYes;
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        record(parent, "warning", title, text);
    }
    void information(QWidget* parent, const QString& title, const QString& text) override {
        record(parent, "information", title, text);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString&) override {
        record(parent, "open", caption, QString());
        return openFile;
    }
    // Logged as "open" just like the single-file dialog, so last("open") does not tell the two
    // apart.
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString&) override {
        record(parent, "open", caption, QString());
        return openFiles;
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString&) override {
        record(parent, "save", caption, proposed);
        return saveFile;
    }
    std::optional<QString> textInput(QWidget* parent, const QString& title, const QString&,
                                     const QString& text) override {
        record(parent, "text", title, text);
        // There are three outcomes: no value acts as a cancelled prompt, a null string accepts the
        // proposal, and any other string is returned as typed, even an empty one that is not null.
        if (enteredText)
            return enteredText->isNull() ? text : *enteredText; // a null text keeps the proposal
        return std::nullopt;
    }
    std::optional<QString> textInputWithOption(QWidget* parent, const QString& title,
                                               const QString& prompt, const QString& text,
                                               const QString&, bool& checked) override {
        // Set before the prompt is logged, so the option is already answered while whileOpen runs,
        // and it is set even when the prompt is then cancelled. The call is logged as kind "text".
        checked = optionAnswer;
        return textInput(parent, title, prompt, text);
    }
    // Never shows the menu. It lists the texts of the actions without separators and returns the
    // one equal to menuChoice, or null when none matches, as for a dismissed menu; of several
    // equal texts the last wins. The action is returned but not triggered.
    QAction* execMenu(QMenu& menu, const QPoint&) override {
        record(menu.parentWidget(), "menu", QString(), QString());
        // Cleared only after record(), so during whileOpen the list still holds the items of the
        // menu before.
        menuItems.clear();
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                continue;
            menuItems.append(action->text());
            if (action->text() == menuChoice)
                chosen = action;
        }
        return chosen;
    }

    // Searches from the newest entry back and returns null if no dialog of that kind was asked.
    const Message* last(const char* kind) const {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->kind == QLatin1String(kind))
                return &*it;
        return nullptr;
    }

    bool answerYes = true;
    QString openFile;
    QStringList openFiles;
    QString saveFile;
    std::optional<QString> enteredText = QString(); // accept the proposal by default
    bool optionAnswer = false;
    QString menuChoice;
    QStringList menuItems;
    // A deque keeps references to its elements valid when more are appended, so a pointer from
    // last() survives further dialogs.
    std::deque<Message> messages;
    // Filled in step with messages: entry i is the parent given for message i.
    QList<QWidget*> parents;
    // Runs while each dialog or menu is up.
    std::function<void()> whileOpen;

private:
    void record(QWidget* parent, const char* kind, const QString& title, const QString& text) {
        messages.push_back({QString::fromLatin1(kind), title, text});
        parents.append(parent);
        // Called after the entry is stored, so the callback can already find it with last(). The
        // callback may open another dialog, which is then logged behind this one.
        if (whileOpen)
            whileOpen();
    }
};

// Removes the whole ColorPicker group with every key below it and leaves the other groups in the
// settings file alone. The three settings helpers must name the same file, or a test would write
// where nothing reads.
inline void clearPanelSettings() {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                       QStringLiteral("Vexlora"));
    settings.remove(QStringLiteral("ColorPicker"));
}

inline void writePanelSetting(const char* key, const QVariant& value) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                       QStringLiteral("Vexlora"));
    settings.setValue(QStringLiteral("ColorPicker/") + QLatin1String(key), value);
}

// Opens its own QSettings; objects on the same file within a process share their changes, so a
// value just written is seen at once. A missing key gives an invalid QVariant.
inline QVariant readPanelSetting(const char* key) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                       QStringLiteral("Vexlora"));
    return settings.value(QStringLiteral("ColorPicker/") + QLatin1String(key));
}

// The panel's tool button of this accessible name, and its tab of this key.
inline QToolButton* panelToolButton(const QWidget& panel, const char* name) {
    for (QToolButton* button : panel.findChildren<QToolButton*>())
        if (button->accessibleName() == QLatin1String(name))
            return button;
    return nullptr;
}

inline QToolButton* panelTabButton(const QWidget& panel, const QString& key) {
    for (QToolButton* button : panel.findChildren<QToolButton*>())
        if (button->property("panelTabKey").toString() == key)
            return button;
    return nullptr;
}
