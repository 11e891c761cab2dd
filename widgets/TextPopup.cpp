/*
 * Builds the dialog in a four-column grid: prompt and line edit in row 0, the option in row 1 and
 * the buttons below. The text is copied out of the line edit only when OK is pressed, so text()
 * does not follow the typing or setText.
 */
#include "widgets/TextPopup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TextPopup::TextPopup(QWidget* parent)
    : QDialog(parent) {
    build(tr("Add Text"), tr("Text: "), 2);
}

TextPopup::TextPopup(const QString& title, const QString& prompt, QWidget* parent)
    : QDialog(parent) {
    build(title, prompt, 3);
}

void TextPopup::build(const QString& title, const QString& prompt, int buttonRow) {
    setWindowTitle(title);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_edit = new QLineEdit(this);
    m_edit->setFixedWidth(200);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(prompt, this), 0, 0);
    grid->addWidget(m_edit, 0, 1, 1, 3);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    grid->addWidget(ok, buttonRow, 2);
    grid->addWidget(cancel, buttonRow, 3);
    // The text has to be stored before accept(), which emits accepted() and lets its slots read
    // it.
    connect(ok, &QPushButton::pressed, this, [this] {
        m_text = m_edit->text();
        accept();
    });
    connect(cancel, &QPushButton::pressed, this, [this] {
        m_text.clear();
        reject();
    });
}

void TextPopup::setText(const QString& text) {
    m_edit->setText(text);
    m_edit->selectAll();
}

void TextPopup::restrictToNameCharacters() {
    // Static, so the pattern is built once and shared by later popups.
    static const QRegularExpression nameCharacters(QStringLiteral("^[a-zA-Z0-9_ ]+$"));
    m_edit->setValidator(new QRegularExpressionValidator(nameCharacters, this));
}

void TextPopup::setOption(const QString& label, bool checked) {
    // The check box is created on the first call, in the row that both constructors leave free;
    // later calls only change it.
    if (!m_option) {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid)
            return;
        m_option = new QCheckBox(this);
        grid->addWidget(m_option, 1, 0, 1, 4);
    }
    m_option->setText(label);
    m_option->setChecked(checked);
}

bool TextPopup::isOptionChecked() const {
    // Without an option the answer is false.
    return m_option && m_option->isChecked();
}
