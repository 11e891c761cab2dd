#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

// Answers the next popup menu as a user would: notes its entries ("text",
// or "text (off)" for a disabled one), then chooses the entry with the text
// or, without one or when it is disabled, closes the menu.
class MenuAnswer {
public:
    explicit MenuAnswer(const QString& choice = QString()) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, choice] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            m_timer.stop();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                entries.append(action->isEnabled() ? action->text()
                                                   : action->text() + QStringLiteral(" (off)"));
                if (!choice.isEmpty() && action->text() == choice && action->isEnabled())
                    chosen = action;
            }
            if (!chosen) {
                menu->close();
                return;
            }
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        m_timer.start();
    }

    QStringList entries;

private:
    QTimer m_timer;
};
