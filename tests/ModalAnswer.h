#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// Answers modal windows as a user would, while it lives: every new window
// that becomes the active modal widget is handed once to the handler, each
// time it is shown. Each
// message box seen is noted as "title: text" before the handler runs.
class ModalAnswer {
public:
    using Handler = std::function<void(QWidget*)>;

    explicit ModalAnswer(Handler handler)
        : m_handler(std::move(handler)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // A dialog kept and shown again asks anew.
            std::erase_if(m_seen, [](const QPointer<QWidget>& seen) {
                return !seen || !seen->isVisible();
            });
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            for (const QPointer<QWidget>& seen : m_seen) {
                if (seen == modal)
                    return;
            }
            m_seen.emplace_back(modal);
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                messages.append(box->windowTitle() + QStringLiteral(": ") + box->text());
            m_handler(modal);
        });
        m_timer.start();
    }

    // Closes a message box through the button with that text, else its OK
    // or Yes button.
    static void press(QWidget* modal, const QString& text = QString()) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        for (QAbstractButton* button : box->buttons()) {
            if (!text.isEmpty() && button->text() == text)
                return button->click();
        }
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            return ok->click();
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
            return yes->click();
        box->reject();
    }

    // Answers a file dialog as a user does: the path typed into its name
    // field and Return. False, untouched, for anything else.
    static bool typePath(QWidget* modal, const QString& path) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* name =
            dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return false;
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
        return true;
    }

    QStringList messages;

private:
    Handler m_handler;
    QTimer m_timer;
    std::vector<QPointer<QWidget>> m_seen;
};
