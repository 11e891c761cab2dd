#pragma once

#include "model/GradientData.h"
#include "settings/ShortcutStore.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class DirectorWindow;
class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The preferences dialog: a list of categories and one page each, "Scene",
// "Playback", "Drawing" and "Shortcuts". Every show loads the pages from the
// settings; OK stores them, Cancel leaves the settings as they were and
// takes back the shortcut edits, which apply to the commands at once.
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    enum Page { ScenePage = 0, PlaybackPage = 1, DrawingPage = 2, ShortcutsPage = 3 };
    static constexpr int pageCount = 4;

    explicit SettingsWindow(DirectorWindow* window);

    // The page of the next show only, clamped to the pages.
    void setStartPage(int page);
    int startPage() const { return m_startPage; }

    // Asks for the default canvas colour; a null chooser restores the real dialog.
    using ColorChooser = std::function<std::optional<QColor>(QWidget* parent, QColor initial)>;
    void setColorChooser(ColorChooser chooser) { m_chooseColor = std::move(chooser); }
    // Shows the failure to write the shortcuts file; a null one restores the real box.
    using WarningRunner = std::function<void(QWidget* parent, QString text)>;
    void setWarningRunner(WarningRunner runner) { m_warn = std::move(runner); }

    QListWidget* categoryList() const { return m_categories; }
    QStackedWidget* pageStack() const { return m_pages; }
    QComboBox* languageCombo() const { return m_language; }
    QPushButton* canvasColorButton() const { return m_canvasColor; }
    QComboBox* interpolationCombo() const { return m_interpolation; }
    QCheckBox* advancedTimelineBox() const { return m_advancedTimeline; }
    QCheckBox* rememberFrameRateBox() const { return m_rememberFrameRate; }
    QComboBox* stabilizationCombo() const { return m_stabilization; }
    QTableWidget* shortcutTable() const { return m_shortcutTable; }
    QKeySequenceEdit* shortcutEdit() const { return m_shortcutEdit; }
    GradientData defaultCanvasPaint() const { return m_canvasPaint; }

    // The shortcut of the table's selected command, applied at once; an
    // empty sequence clears it. Nothing for a protected command.
    void assignShortcut(const QKeySequence& sequence);
    // Every command back to its built-in shortcut.
    void resetAllShortcuts();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildScenePage();
    QWidget* buildPlaybackPage();
    QWidget* buildDrawingPage();
    QWidget* buildShortcutsPage();
    void loadPages();
    void refreshCanvasSwatch();
    void chooseCanvasColor();
    void fillShortcutTable();
    void applyAndAccept();

    DirectorWindow* m_window = nullptr;
    int m_startPage = 0;
    ShortcutStore::ShortcutMap m_shortcutSnapshot;
    GradientData m_canvasPaint;
    ColorChooser m_chooseColor;
    WarningRunner m_warn;

    QListWidget* m_categories = nullptr;
    QStackedWidget* m_pages = nullptr;
    QComboBox* m_language = nullptr;
    QPushButton* m_canvasColor = nullptr;
    QComboBox* m_interpolation = nullptr;
    QCheckBox* m_advancedTimeline = nullptr;
    QCheckBox* m_rememberFrameRate = nullptr;
    QComboBox* m_stabilization = nullptr;
    QTableWidget* m_shortcutTable = nullptr;
    QKeySequenceEdit* m_shortcutEdit = nullptr;
};
