#pragma once

#include <QDialog>

class QLineEdit;

// A small dialog that asks for one line of text: a prompt, a line edit and
// OK / Cancel.
class TextPopup : public QDialog {
    Q_OBJECT

public:
    TextPopup(const QString& title, const QString& prompt, QWidget* parent = nullptr);

    // Puts the text into the line edit and selects all of it.
    void setText(const QString& text);
    // The entered text once the popup was accepted; empty after Cancel.
    QString text() const;

private:
    QLineEdit* m_edit = nullptr;
};
