/*
 * Builds the popup from a label, a line edit and a button box, and gives the text back according
 * to the dialog's result code.
 */
#include "brushes/TextPopup.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TextPopup::TextPopup(const QString& title, const QString& prompt, QWidget* parent)
    : QDialog(parent)
    , m_edit(new QLineEdit(this)) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TextPopup::setText(const QString& text) {
    m_edit->setText(text);
    m_edit->selectAll();
}

QString TextPopup::text() const {
    // An accepted but empty line also gives an empty string, so a caller that must tell it from
    // Cancel has to look at result().
    return result() == QDialog::Accepted ? m_edit->text() : QString();
}
