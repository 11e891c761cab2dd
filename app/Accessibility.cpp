/*
 * Gives widgets the names and descriptions that screen readers speak, in two independent passes.
 * One walks the widgets below a root and uses the text each of them carries; the other walks
 * layouts and names a control after the label in front of it, with a recursive focus search to
 * find that control. Both passes end in the same setter, which fills only empty texts, so the pass
 * that reaches a control first decides its name.
 */
#include "app/Accessibility.h"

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
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Tries the focus proxy first, then the widget itself, then its layout and last its children. A
// widget already in the visited set yields null, so a proxy searched in vain is not searched again
// among the children.
QWidget* searchFocusTarget(QWidget* widget, QSet<QWidget*>& visited) {
    if (!widget || visited.contains(widget))
        return nullptr;
    visited.insert(widget);
    if (QWidget* proxy = widget->focusProxy()) {
        if (QWidget* found = searchFocusTarget(proxy, visited))
            return found;
    }
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
        qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
        qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSlider*>(widget))
        return widget;
    // Scroll areas have a focus policy of their own, so without this exclusion the search would
    // stop at the area instead of the control inside it. Text edits are scroll areas too, which is
    // why they have to be matched above.
    const bool container = qobject_cast<QLabel*>(widget) || qobject_cast<QFrame*>(widget) ||
                           qobject_cast<QMenuBar*>(widget) ||
                           qobject_cast<QAbstractScrollArea*>(widget);
    if (!container && widget->focusPolicy() != Qt::NoFocus)
        return widget;
    // Layout order follows the arrangement on screen, while children() follows the order of
    // parenting, so the layout is asked first. The loop over the children then reaches widgets
    // that are in no layout.
    if (QLayout* layout = widget->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* found = findFocusTargetInItem(layout->itemAt(i)))
                return found;
        }
    }
    for (QObject* child : widget->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = searchFocusTarget(childWidget, visited))
                return found;
        }
    }
    return nullptr;
}

// Names the control after the label and makes it the label's buddy.
void pairLabel(QLabel* label, QWidget* target) {
    // A buddy chosen elsewhere stays, but the target found here still gets the label's text as its
    // name.
    if (!label->buddy())
        label->setBuddy(target);
    setAccessibleTextIfEmpty(target, normalizeAccessibleText(label->text()), target->toolTip());
}

// Null for an empty grid cell, for a widget that is no label and for a label without usable text,
// such as one showing only a picture.
QLabel* namingLabel(QLayoutItem* item) {
    auto* label = item && item->widget() ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label && !normalizeAccessibleText(label->text()).isEmpty() ? label : nullptr;
}

} // namespace

// "&Line  width :" becomes "Line width". Normalizing a result again changes nothing, so callers
// may pass text that is already normalized.
QString normalizeAccessibleText(const QString& text) {
    QString cleaned = text;
    // Must come before the white space is collapsed: "Cut && Paste" loses both marks and leaves
    // two spaces, which the next step joins into one.
    cleaned.remove(QLatin1Char('&'));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    cleaned.replace(whiteSpace, QStringLiteral(" "));
    cleaned = cleaned.trimmed();
    // Trimming inside the loop exposes further colons, so "Size: :" ends as "Size".
    while (cleaned.endsWith(QLatin1Char(':'))) {
        cleaned.chop(1);
        cleaned = cleaned.trimmed();
    }
    if (cleaned == QLatin1String("?"))
        return QStringLiteral("Keyboard shortcuts");
    return cleaned;
}

void setAccessibleTextIfEmpty(QWidget* widget, const QString& name, const QString& description) {
    if (!widget)
        return;
    const QString n = normalizeAccessibleText(name);
    if (widget->accessibleName().isEmpty() && !n.isEmpty()) {
        widget->setAccessibleName(n);
        // The keyboard focus lands on the proxy, so the proxy needs the name as well. It gets one
        // only when the widget itself has just been named.
        QWidget* proxy = widget->focusProxy();
        if (proxy && proxy != widget && proxy->accessibleName().isEmpty())
            proxy->setAccessibleName(n);
    }
    const QString d = normalizeAccessibleText(description);
    // Compared after the name is set, so a button whose text and tooltip are both "Save" gets a
    // name and no description that repeats it.
    if (widget->accessibleDescription().isEmpty() && !d.isEmpty() &&
        d != widget->accessibleName())
        widget->setAccessibleDescription(d);
}

// The root itself is not named, only its descendants at any depth. The order of the casts matters:
// a tool button is also an abstract button and would lose its action's text if the general case
// came first.
void annotateAccessibleNames(QWidget* root) {
    if (!root)
        return;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (auto* tool = qobject_cast<QToolButton*>(widget)) {
            const QAction* action = tool->defaultAction();
            const QString tip =
                action && !action->toolTip().isEmpty() ? action->toolTip() : tool->toolTip();
            setAccessibleTextIfEmpty(tool, action ? action->text() : tool->text(), tip);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            setAccessibleTextIfEmpty(button, button->text(), button->toolTip());
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            setAccessibleTextIfEmpty(line, line->placeholderText(), line->toolTip());
        } else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
            setAccessibleTextIfEmpty(text, text->placeholderText(), text->toolTip());
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            setAccessibleTextIfEmpty(plain, plain->placeholderText(), plain->toolTip());
        } else if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSlider*>(widget)) {
            // These controls have no caption of their own, so the tooltip serves twice: as the
            // name if there is none yet, otherwise as the description.
            setAccessibleTextIfEmpty(widget, widget->toolTip(), widget->toolTip());
        } else if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
            setAccessibleTextIfEmpty(dock, dock->windowTitle(), dock->windowTitle());
        } else if (qobject_cast<QMenuBar*>(widget)) {
            setAccessibleTextIfEmpty(widget, QStringLiteral("Application menu bar"), QString());
        }
    }
}

QWidget* findFocusTarget(QWidget* widget) {
    QSet<QWidget*> visited;
    return searchFocusTarget(widget, visited);
}

// Goes depth first through nested layouts in item order; a spacer has neither widget nor layout
// and yields null.
QWidget* findFocusTargetInItem(QLayoutItem* item) {
    if (!item)
        return nullptr;
    if (QWidget* widget = item->widget())
        return findFocusTarget(widget);
    if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* found = findFocusTargetInItem(layout->itemAt(i)))
                return found;
        }
    }
    return nullptr;
}

// Pairs labels in grid and box layouts only; a layout of another kind is just walked for the
// layouts inside it.
void wireAccessibleLabels(QLayout* layout) {
    if (!layout)
        return;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                QLabel* label = namingLabel(grid->itemAtPosition(row, column));
                if (!label)
                    continue;
                // Labels are never focus targets, so the search passes over them. In a row "Size",
                // "px", field, both labels reach the field, and "Size" names it because its column
                // comes first.
                for (int next = column + 1; next < grid->columnCount(); ++next) {
                    QLayoutItem* cell = grid->itemAtPosition(row, next);
                    // A spanning item is returned for each cell it covers. A label spanning two
                    // rows therefore comes up in both: it keeps the buddy from the first row, and
                    // the control in the second row is named after it too.
                    if (cell == grid->itemAtPosition(row, column))
                        continue; // the label's own span
                    if (QWidget* target = findFocusTargetInItem(cell)) {
                        pairLabel(label, target);
                        break;
                    }
                }
            }
        }
    } else if (qobject_cast<QBoxLayout*>(layout)) {
        for (int i = 0; i < layout->count(); ++i) {
            QLabel* label = namingLabel(layout->itemAt(i));
            if (!label)
                continue;
            for (int next = i + 1; next < layout->count(); ++next) {
                if (QWidget* target = findFocusTargetInItem(layout->itemAt(next))) {
                    pairLabel(label, target);
                    break;
                }
            }
        }
    }
    // Runs after the pairing above, so when an outer and an inner label reach the same control,
    // the outer one names it.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout())
            wireAccessibleLabels(inner);
        else if (item->widget() && item->widget()->layout())
            wireAccessibleLabels(item->widget()->layout());
    }
}
