#include "library/ItemNameDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QRegularExpression& itemNamePattern() {
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9_ ]+$"));
    return pattern;
}

} // namespace

bool isValidItemName(const QString& name) {
    return itemNamePattern().match(name).hasMatch();
}

QString askItemName(const QString& title, const QString& prompt) {
    QDialog dialog;
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(prompt, &dialog));
    auto* field = new QLineEdit(&dialog);
    field->setValidator(new QRegularExpressionValidator(itemNamePattern(), field));
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted ? field->text() : QString();
}
