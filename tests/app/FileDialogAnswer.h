#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTimer>

// Answers the next modal file dialog as a user does: the path typed into its
// name field and Return. A dialog without that field is rejected.
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(const QString& path) {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return dialog->reject();
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
