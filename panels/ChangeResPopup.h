#pragma once

#include <QDialog>

class QSpinBox;

// Asks for a new scene size, preset with the current one.
class ChangeResPopup : public QDialog {
    Q_OBJECT

public:
    ChangeResPopup(int width, int height, QWidget* parent = nullptr);

    int sceneWidth() const;
    int sceneHeight() const;

private:
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
};
