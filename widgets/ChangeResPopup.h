#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the scene's width and height, each from 100 pixels up to the
// largest side a project keeps.
class ChangeResPopup : public QDialog {
    Q_OBJECT

public:
    explicit ChangeResPopup(QWidget* parent = nullptr);

    // Stores the size and shows it in the fields.
    void setResolution(int width, int height);

    // The result once OK accepted the dialog.
    int height = 0;
    int width = 0;

    QLineEdit* widthField = nullptr;
    QLineEdit* heightField = nullptr;

private:
    void confirm();
};
