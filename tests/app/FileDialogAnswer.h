#pragma once

#include "ModalAnswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>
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
            if (!ModalAnswer::typePath(dialog, path))
                dialog->reject();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
