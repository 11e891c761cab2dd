#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the scene's width and height, each 100 to 9999 pixels.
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
