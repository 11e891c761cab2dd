/*
 * Puts up the standard Qt message boxes, file dialogs and menus, and the program's own text popup,
 * and turns each outcome into a plain return value. The calls block until the user answers. They
 * are virtual, so a derived set can replace single answers, while standard() hands out the shared
 * default set.
 */
#include "brushes/BrushPanelDialogs.h"

#include "widgets/TextPopup.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

// Any outcome other than Yes counts as a refusal.
bool BrushPanelDialogs::question(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void BrushPanelDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void BrushPanelDialogs::information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

QString BrushPanelDialogs::openFileName(QWidget* parent, const QString& caption,
                                        const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QStringList BrushPanelDialogs::openFileNames(QWidget* parent, const QString& caption,
                                             const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, QString(), filter);
}

QString BrushPanelDialogs::saveFileName(QWidget* parent, const QString& caption,
                                        const QString& proposedFile, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, proposedFile, filter);
}

// Cancelling gives nullopt, which keeps it apart from accepting an empty text; callers must test
// the optional before using the string.
std::optional<QString> BrushPanelDialogs::textInput(QWidget* parent, const QString& title,
                                                    const QString& prompt, const QString& text) {
    TextPopup popup(title, prompt, parent);
    // Set before exec(), which otherwise makes a dialog block the whole application rather than
    // its parent window.
    popup.setWindowModality(Qt::WindowModal);
    popup.setText(text);
    if (popup.exec() != QDialog::Accepted)
        return std::nullopt;
    return popup.text();
}

// optionChecked works both ways: its value on entry presets the check box, and it is written only
// after acceptance, so a cancelled popup leaves the caller's setting as it was.
std::optional<QString> BrushPanelDialogs::textInputWithOption(QWidget* parent,
                                                              const QString& title,
                                                              const QString& prompt,
                                                              const QString& text,
                                                              const QString& optionLabel,
                                                              bool& optionChecked) {
    TextPopup popup(title, prompt, parent);
    popup.setWindowModality(Qt::WindowModal);
    popup.setText(text);
    popup.setOption(optionLabel, optionChecked);
    if (popup.exec() != QDialog::Accepted)
        return std::nullopt;
    optionChecked = popup.isOptionChecked();
    return popup.text();
}

QAction* BrushPanelDialogs::execMenu(QMenu& menu, const QPoint& globalPosition) {
    return menu.exec(globalPosition);
}

// Built on the first call and kept until the program exits; callers share this one object and must
// not delete it.
BrushPanelDialogs& BrushPanelDialogs::standard() {
    static BrushPanelDialogs dialogs;
    return dialogs;
}
