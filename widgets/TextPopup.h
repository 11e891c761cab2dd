#pragma once

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLineEdit;

// A small modal dialog that asks for one line of text, with an optional
// check box. OK and Cancel act as soon as they are pressed.
class TextPopup : public QDialog {
    Q_OBJECT

public:
    // "Add Text" with the prompt "Text: ", as the text tool asks.
    explicit TextPopup(QWidget* parent = nullptr);
    TextPopup(const QString& title, const QString& prompt, QWidget* parent = nullptr);

    // Puts the text into the line edit and selects all of it.
    void setText(const QString& text);
    // The entered text once the popup was accepted; empty after Cancel.
    QString text() const { return m_text; }
    // Only ASCII letters, digits, underscore and blank can be typed, so a
    // name that becomes a file name cannot leave its folder.
    void restrictToNameCharacters();
    // Adds the check box below the line edit, or changes the one there.
    void setOption(const QString& label, bool checked);
    bool isOptionChecked() const;

    QLineEdit* lineEdit() const { return m_edit; }

private:
    void build(const QString& title, const QString& prompt, int buttonRow);

    QString m_text;
    QLineEdit* m_edit = nullptr;
    QCheckBox* m_option = nullptr;
};
