#pragma once

#include "core/figures/ClipSelectionContext.h"
#include "widgets/DockablePanel.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Group;
class MorphStopBar;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The name and range asked for a new morph.
struct AddMorphRequest {
    QString name;
    bool twoDirections = false;
};

// The morphs that apply to the selection. While a clip or a character part
// is edited (drawing mode) it lists the channels of the edited drawings, adds,
// renames and deletes them, moves their sliders (which record stops) and
// their stops, and links them to a selected nested clip; otherwise (clip
// mode) it sets the selected clip instance's weights at the playhead.
class MorphsPanel : public DockablePanel {
    Q_OBJECT

public:
    // One row per channel name.
    struct Row {
        QString name;
        QWidget* row = nullptr;
        QHBoxLayout* layout = nullptr;
        QLabel* label = nullptr;
        MorphStopBar* bar = nullptr;
        QToolButton* deleteButton = nullptr;
        QToolButton* driveButton = nullptr;
        bool defined = true;
        bool selectedClipRow = false;
    };

    // Dialogs go through runners so that tests can answer them.
    using AddMorphRunner = std::function<std::optional<AddMorphRequest>(QWidget* parent)>;
    // A message: false for an information box; a question returns Yes.
    using MessageRunner = std::function<bool(QWidget* parent, const QString& title,
                                             const QString& text, bool question)>;
    // Shows the drive menu; returns the chosen action or null.
    using MenuRunner = std::function<QAction*(QMenu& menu)>;

    explicit MorphsPanel(QWidget* parent = nullptr);
    ~MorphsPanel() override;

    void refresh();
    // Docked: the options button shows and the float button hides.
    void setDocked(bool docked);
    void setDialogRunners(AddMorphRunner add, MessageRunner message, MenuRunner menu);

    const std::vector<Row>& rows() const { return m_rows; }
    const Row* findRow(const QString& name) const;
    QToolButton* addMorphButton() const { return m_addButton; }
    QToolButton* soloButton() const { return m_soloButton; }
    QToolButton* resetButton() const { return m_resetButton; }
    QToolButton* optionsButton() const { return m_optionsButton; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* infoLabel() const { return m_infoLabel; }
    bool drawingMode() const { return m_drawingMode; }

    void beginRename(const QString& name);
    void finishRename(bool apply);
    void showDriveMenu(const QString& name);
    void addMorph();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void rebuildRows();
    void refreshRowValues();
    void updateStatus();
    void addSectionHeader(const QString& text);
    Row& addRow(const QString& name, bool selectedClipRow);
    double channelValue(const QString& name) const;
    double selectedClipValue(const QString& name) const;
    QString rowLabelText(const QString& name, double value) const;
    std::vector<double> stopPositions(const QString& name) const;
    const Group* contextClip() const;
    void styleLabel(const Row& row, bool armed);
    void onMainValue(const QString& name, double value, bool dragging);
    void onSelectedClipValue(const QString& name, double value, bool dragging);
    void confirmDelete(const QString& name);
    bool message(const QString& title, const QString& text, bool question);

    QToolButton* m_addButton = nullptr;
    QToolButton* m_optionsButton = nullptr;
    QWidget* m_statusStrip = nullptr;
    QLabel* m_statusLabel = nullptr;
    QToolButton* m_soloButton = nullptr;
    QToolButton* m_resetButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_infoLabel = nullptr;
    std::vector<Row> m_rows;
    std::vector<QLabel*> m_headers;

    bool m_drawingMode = false;
    bool m_driveTarget = false;
    ClipSelectionContext m_context;
    // What the rows were built from.
    QStringList m_names;
    bool m_builtDrawingMode = false;
    int m_builtKey = -2;
    QString m_stopSignature;
    QString m_driveSignature;
    QString m_renaming;
    QPointer<QLineEdit> m_renameEdit;
    // Set while the panel itself runs a command that refreshes the panels.
    bool m_updating = false;

    AddMorphRunner m_addRunner;
    MessageRunner m_messageRunner;
    MenuRunner m_menuRunner;
};

// Two decimals at most, trailing zeros dropped: 0.5, -1, 0.25, 0.
QString formatMorphValue(double value);
