#pragma once

#include "model/GradientData.h"
#include "panels/ShortcutStore.h"

#include <QColor>
#include <QDialog>
#include <QKeySequence>
#include <QPersistentModelIndex>

#include <functional>
#include <optional>

class ColorPickerPopup;
class DirectorWindow;
class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QKeySequenceEdit;
class QLineEdit;
class QListWidget;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The preferences dialog: a list of categories and one page each, "Scene",
// "Playback", "Drawing" and "Shortcuts". Every show loads the pages from the
// settings; OK stores them, Cancel leaves the settings as they were and
// takes back the shortcut edits, which apply to the commands at once. The
// Shortcuts page, a row per command, is built the first time it is shown.
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    enum Page { ScenePage = 0, PlaybackPage = 1, DrawingPage = 2, ShortcutsPage = 3 };
    static constexpr int pageCount = 4;

    explicit SettingsWindow(DirectorWindow* window);

    // The category of the next show only, clamped to the categories.
    void setStartCategory(int row);
    int startCategory() const { return m_startCategory; }

    // Runs a message box and gives the button pressed (null when it was
    // closed); a null runner restores exec().
    using BoxRunner = std::function<QAbstractButton*(QMessageBox& box)>;
    void setBoxRunner(BoxRunner runner) { m_runBox = std::move(runner); }
    // Asks for a file to save or open: the chosen path (empty: cancelled),
    // and the name filter chosen; a null chooser restores the file dialog.
    struct FileQuestion {
        bool save = false;
        QString caption;
        QString path;
        QString filter;
    };
    using FileChooser = std::function<QString(const FileQuestion& question, QString* chosenFilter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    QListWidget* categoryList() const { return m_categories; }
    QStackedWidget* pageStack() const { return m_pages; }
    QComboBox* languageCombo() const { return m_language; }
    QPushButton* canvasColorButton() const { return m_canvasColor; }
    // Made at the first click on the swatch.
    ColorPickerPopup* canvasColorPopup() const { return m_canvasColorPopup; }
    QComboBox* interpolationCombo() const { return m_interpolation; }
    QCheckBox* advancedTimelineBox() const { return m_advancedTimeline; }
    QCheckBox* rememberFrameRateBox() const { return m_rememberFrameRate; }
    QComboBox* stabilizationCombo() const { return m_stabilization; }
    GradientData defaultCanvasPaint() const { return m_canvasPaint; }

    // The Shortcuts page is built when first shown or asked for.
    QListWidget* shortcutCategoryList();
    QLineEdit* nameSearchEdit();
    QLineEdit* keySearchEdit();
    QTableWidget* shortcutTable();
    // The table row of a command, -1 when it has none.
    int shortcutRowOf(const QString& id);
    // The key editor of a row, opened there; the other rows paint their keys.
    QKeySequenceEdit* shortcutEditorAt(int row);
    QAction* shortcutActionAt(int row) const;

    void resetAllShortcuts();
    void exportShortcuts();
    void importShortcutMapFile();
    void saveCheatSheetPdf();
    // The printable list of every command's shortcuts, by category.
    QString cheatSheetHtml() const;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QFrame* makeFormPage(QWidget* parent);
    QWidget* buildScenePage();
    QWidget* buildPlaybackPage();
    QWidget* buildDrawingPage();
    QWidget* buildShortcutsPage();
    void ensureShortcutsPage();
    void showPage(int page);
    QWidget* buildShortcutHeader(QWidget* parent);
    void loadPages();
    void refreshCanvasSwatch();
    void openCanvasColorPopup();
    void applyAndAccept();

    void resetShortcutPage();
    void refreshShortcutTable();
    void rebuildShortcutTable(const QList<QAction*>& actions);
    void refreshShortcutTexts();
    QKeySequenceEdit* makeShortcutEditor(QWidget* parent, int row);
    void closeShortcutEditor();
    void clearShortcutAt(int row);
    void applyShortcutFilter();
    void assignShortcut(QKeySequenceEdit* editor, QAction* action, const QKeySequence& sequence);
    bool actionMatchesKeyFilter(const QAction* action, const QKeySequence& filter) const;
    void selectShortcutCategory(int row);
    void setKeyFilterText(const QString& text);
    void setKeyFilter(const QKeySequence& filter);
    bool captureFilterKey(QKeyEvent* event);
    void syncPinnedHeader();
    QAbstractButton* runBox(QMessageBox& box);
    void tell(const QString& title, const QString& text, bool warning);
    QString chooseFile(const FileQuestion& question, QString* chosenFilter = nullptr);

    DirectorWindow* m_window = nullptr;
    int m_startCategory = 0;
    ShortcutStore::ShortcutMap m_shortcutSnapshot;
    GradientData m_canvasPaint;
    BoxRunner m_runBox;
    FileChooser m_chooseFile;

    QListWidget* m_categories = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_shortcutsHolder = nullptr;
    QComboBox* m_language = nullptr;
    QPushButton* m_canvasColor = nullptr;
    ColorPickerPopup* m_canvasColorPopup = nullptr;
    QComboBox* m_interpolation = nullptr;
    QCheckBox* m_advancedTimeline = nullptr;
    QCheckBox* m_rememberFrameRate = nullptr;
    QComboBox* m_stabilization = nullptr;

    QListWidget* m_shortcutCategories = nullptr;
    QString m_currentShortcutCategory = QStringLiteral("all");
    QLineEdit* m_nameSearch = nullptr;
    QLineEdit* m_keySearch = nullptr;
    QAction* m_clearKeyFilter = nullptr;
    QKeySequence m_keyFilter;
    QTableWidget* m_shortcutTable = nullptr;
    QPersistentModelIndex m_editedKeys;
    QWidget* m_pinnedHeader = nullptr;
    QWidget* m_actionHeader = nullptr;
    QWidget* m_shortcutHeader = nullptr;
    QWidget* m_headerGap = nullptr;
    bool m_applyingShortcut = false;
};
