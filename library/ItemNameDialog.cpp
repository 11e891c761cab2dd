/*
 * Asks for library item names and turns names into file paths. One pattern serves both the
 * dialog's validator and the separate check, so typed text and names from elsewhere meet the same
 * rule.
 */
#include "library/ItemNameDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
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
    // The validator blocks other characters as they are typed. An empty field counts as unfinished
    // input and does not disable OK, so OK on an empty field returns the same empty string as
    // Cancel.
    field->setValidator(new QRegularExpressionValidator(itemNamePattern(), field));
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted ? field->text() : QString();
}

QString freeItemPath(const QString& folder, const QString& name) {
    const auto fileFor = [&folder](const QString& base) {
        return QDir(folder).filePath(base + QStringLiteral(".vxlib"));
    };
    QString file = fileFor(name);
    // With "Walk" and "Walk_2" taken, the result is the path of "Walk_3". Nothing is created, so
    // the caller should use the path at once.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = fileFor(name + QStringLiteral("_%1").arg(n));
    return file;
}

QString userLibraryFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/Vexlora/Library");
}
