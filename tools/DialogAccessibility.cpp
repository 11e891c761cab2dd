#include "tools/DialogAccessibility.h"

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace {

QString plainText(QString text) {
    return text.remove(QLatin1Char('&')).trimmed();
}

void nameWidget(QWidget* widget, const QString& name, const QString& description) {
    if (widget->accessibleName().isEmpty())
        widget->setAccessibleName(name);
    if (widget->accessibleDescription().isEmpty() && description != name)
        widget->setAccessibleDescription(description);
}

} // namespace

void applyDialogAccessibility(QWidget* dialog, const QString& name, const QString& description) {
    if (!dialog)
        return;
    const QString dialogName = name.isEmpty() ? dialog->windowTitle() : name;
    nameWidget(dialog, dialogName, description);
    if (QWidget* proxy = dialog->focusProxy())
        nameWidget(proxy, dialogName, description);

    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->accessibleName().isEmpty() && !button->text().isEmpty())
            button->setAccessibleName(plainText(button->text()));
    }
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty() && !label->text().isEmpty())
            buddy->setAccessibleName(plainText(label->text()).remove(QLatin1Char(':')));
    }
}
