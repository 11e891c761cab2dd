#pragma once

#include <QWidget>

#include <functional>

class CharacterPartListWidget;
class QComboBox;
class QLabel;
class QListWidgetItem;
class QToolButton;

// Characters and their parts: switching, naming, copying and deleting
// characters, adding and removing clips, and the part rows.
class CharacterPanel : public QWidget {
    Q_OBJECT

public:
    explicit CharacterPanel(QWidget* parent = nullptr);

    // Rebuilds the combo and the rows from the Director.
    void refresh();
    void updateHumanoidButton();
    // While rebuilding, dragging or editing a row no refresh may run.
    bool isBusy() const;

    QComboBox* characterCombo() const { return m_combo; }
    CharacterPartListWidget* partList() const { return m_list; }
    QLabel* hintLabel() const { return m_hint; }
    QToolButton* humanoidButton() const { return m_humanoid; }

    // Runs the question before a character is deleted; null restores the box.
    using DeleteQuestion = std::function<bool(const QString& text)>;
    static void setDeleteQuestion(DeleteQuestion question);
    // Runs the file dialog of the Photoshop import; null restores the dialog.
    using FileChooser = std::function<QString(QWidget* parent, const QString& folder)>;
    static void setFileChooser(FileChooser chooser);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void characterChosen(int index);
    void nameEdited();
    void showOptions();
    void deleteCharacter();
    void importPhotoshop();
    void focusName();
    void currentRowChanged(int row);
    void itemChanged(QListWidgetItem* item);
    void reorderFinished();
    void restoreName();

    QComboBox* m_combo = nullptr;
    QToolButton* m_options = nullptr;
    QToolButton* m_humanoid = nullptr;
    CharacterPartListWidget* m_list = nullptr;
    QLabel* m_hint = nullptr;
    bool m_updating = false;
    int m_renameCharacterId = -1;
};
