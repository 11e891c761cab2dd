#pragma once

#include <QDialog>

// The about box: the program's name and version, what it is for, and the Qt
// version it runs on.
class AboutPopup : public QDialog {
    Q_OBJECT

public:
    explicit AboutPopup(QWidget* parent);
};
