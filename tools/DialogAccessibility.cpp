/*
 * Fills in screen-reader names for a dialog from the text its controls already show.
 * applyDialogAccessibility handles the dialog itself first, then the controls by their own text,
 * then the labels paired with the controls after them. Names and descriptions are written through
 * applyAccessibleText, which fills only empty ones, so the first step that has a name for a
 * control decides it. The search for a label's control goes back and forth between
 * findLayoutItemTarget, which opens layouts, and findLabelTarget, which opens widgets.
 */
#include "tools/DialogAccessibility.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Names the control after the label and makes it the label's buddy.
void pairLabel(QLabel* label, QWidget* target) {
    // A buddy that is already set stays, yet the target is still offered the label's text as its
    // name.
    if (!label->buddy())
        label->setBuddy(target);
    applyAccessibleText(target, cleanAccessibleText(label->text()), target->toolTip());
}

// Null for an empty grid cell, a spacer, a nested layout, and for a label whose cleaned text is
// empty, such as one showing only a picture or a lone colon.
QLabel* namingLabel(QLayoutItem* item) {
    auto* label = item && item->widget() ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label && !cleanAccessibleText(label->text()).isEmpty() ? label : nullptr;
}

// Other widgets can still be label targets through their focus policy, which findLabelTarget
// checks next to this.
bool isControl(QWidget* widget) {
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
           qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSlider*>(widget);
}

} // namespace

// Example: "  &File  name : " loses the mark, collapses to " File name : ", is trimmed to "File
// name :" and ends as "File name".
QString cleanAccessibleText(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char('&'));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    cleaned.replace(whiteSpace, QStringLiteral(" "));
    cleaned = cleaned.trimmed();
    // Trimming inside the loop lets "Size :" and "Size::" both end as "Size"; text made only of
    // colons ends empty, which stops the loop.
    while (cleaned.endsWith(QLatin1Char(':'))) {
        cleaned.chop(1);
        cleaned = cleaned.trimmed();
    }
    return cleaned;
}

void applyAccessibleText(QWidget* widget, const QString& name, const QString& description) {
    if (!widget)
        return;
    const QString n = cleanAccessibleText(name);
    if (widget->accessibleName().isEmpty() && !n.isEmpty()) {
        widget->setAccessibleName(n);
        // Keyboard focus given to the widget lands on its proxy, so the proxy needs the name as
        // well. It gets it only when the widget's own name was filled just now.
        QWidget* proxy = widget->focusProxy();
        if (proxy && proxy != widget && proxy->accessibleName().isEmpty())
            proxy->setAccessibleName(n);
    }
    const QString d = cleanAccessibleText(description);
    // Compared with the name the widget has now, which may be an older one than the name passed
    // in, so that the same words are not read out twice.
    if (widget->accessibleDescription().isEmpty() && !d.isEmpty() && d != widget->accessibleName())
        widget->setAccessibleDescription(d);
}

void labelChildWidgets(QObject* root) {
    if (!root)
        return;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // Tool buttons are buttons too, so this test must come before the QAbstractButton one, or
        // their default action would be ignored.
        if (auto* tool = qobject_cast<QToolButton*>(widget)) {
            const QAction* action = tool->defaultAction();
            const QString text = action && !action->text().isEmpty() ? action->text()
                                 : !tool->text().isEmpty()           ? tool->text()
                                                                     : tool->toolTip();
            // An action without a tooltip of its own reports its text here; that equals the name
            // and is then dropped as a description.
            const QString tip =
                action && !action->toolTip().isEmpty() ? action->toolTip() : tool->toolTip();
            applyAccessibleText(tool, text, tip);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // When the tooltip has to serve as the name, no description is passed.
            const bool hasText = !button->text().isEmpty();
            applyAccessibleText(button, hasText ? button->text() : button->toolTip(),
                                hasText ? button->toolTip() : QString());
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            applyAccessibleText(line, line->placeholderText(), line->toolTip());
        } else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
            applyAccessibleText(text, text->placeholderText(), text->toolTip());
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            applyAccessibleText(plain, plain->placeholderText(), plain->toolTip());
        } else if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSlider*>(widget)) {
            // The tooltip is passed twice on purpose: it becomes the name of an unnamed control,
            // and the description of one that already has a different name.
            applyAccessibleText(widget, widget->toolTip(), widget->toolTip());
        } else if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
            applyAccessibleText(dock, dock->windowTitle(), dock->windowTitle());
        }
    }
}

QWidget* findLabelTarget(QWidget* widget, QSet<QWidget*>& visited) {
    if (!widget || visited.contains(widget))
        return nullptr;
    visited.insert(widget);
    // The proxy is what really receives the focus, so it is tried before the widget itself.
    if (QWidget* proxy = widget->focusProxy()) {
        if (QWidget* found = findLabelTarget(proxy, visited))
            return found;
    }
    // Labels, frames and scroll areas hold controls rather than being one.
    const bool container = qobject_cast<QLabel*>(widget) || qobject_cast<QFrame*>(widget) ||
                           qobject_cast<QAbstractScrollArea*>(widget);
    if (!container && (isControl(widget) || widget->focusPolicy() != Qt::NoFocus))
        return widget;
    // Layout items come in layout order, while child objects come in the order they were added, so
    // the layout is asked first.
    if (QLayout* layout = widget->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* found = findLayoutItemTarget(layout->itemAt(i)))
                return found;
        }
    }
    // Reaches children that no layout holds, such as those placed by hand.
    for (QObject* child : widget->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = findLabelTarget(childWidget, visited))
                return found;
        }
    }
    return nullptr;
}

// An item holds a widget, a nested layout or a spacer; a spacer gives null, and the callers go on
// to the next item.
QWidget* findLayoutItemTarget(QLayoutItem* item) {
    if (!item)
        return nullptr;
    if (QWidget* widget = item->widget()) {
        QSet<QWidget*> visited;
        return findLabelTarget(widget, visited);
    }
    if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* found = findLayoutItemTarget(layout->itemAt(i)))
                return found;
        }
    }
    return nullptr;
}

void labelLayoutBuddies(QLayout* layout) {
    if (!layout)
        return;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                QLabel* label = namingLabel(grid->itemAtPosition(row, column));
                if (!label)
                    continue;
                for (int next = column + 1; next < grid->columnCount(); ++next) {
                    QLayoutItem* cell = grid->itemAtPosition(row, next);
                    // A spanning item is returned for each cell it covers. A label over columns 0
                    // and 1 is skipped at column 1 and the search goes on at column 2. The outer
                    // loop meets that label again at column 1, which changes nothing, since buddy
                    // and name are already filled.
                    if (cell == grid->itemAtPosition(row, column))
                        continue; // the label's own span
                    if (QWidget* target = findLayoutItemTarget(cell)) {
                        pairLabel(label, target);
                        break;
                    }
                }
            }
        }
    } else if (qobject_cast<QBoxLayout*>(layout)) {
        // The order of the items counts, not the direction, so in a vertical box the control below
        // the label is found. Of two labels in front of one unnamed field, the first gives the
        // name and both get it as buddy.
        for (int i = 0; i < layout->count(); ++i) {
            QLabel* label = namingLabel(layout->itemAt(i));
            if (!label)
                continue;
            for (int next = i + 1; next < layout->count(); ++next) {
                if (QWidget* target = findLayoutItemTarget(layout->itemAt(next))) {
                    pairLabel(label, target);
                    break;
                }
            }
        }
    }
    // Runs for layouts of every kind: one that is neither grid nor box gets no pairing of its own
    // here, but layouts nested in it are still visited.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout())
            labelLayoutBuddies(inner);
        else if (item->widget() && item->widget()->layout())
            labelLayoutBuddies(item->widget()->layout());
    }
}

void applyDialogAccessibility(QWidget* dialog, const QString& name, const QString& description) {
    if (!dialog)
        return;
    applyAccessibleText(dialog, name.isEmpty() ? dialog->windowTitle() : name, description);
    // Must stay ahead of the label step to keep the priority: a field with a placeholder is named
    // after it, and its label then only becomes its buddy.
    labelChildWidgets(dialog);
    labelLayoutBuddies(dialog->layout());
}
