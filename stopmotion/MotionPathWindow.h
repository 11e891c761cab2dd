#pragma once

#include <QWidget>

// The planning window of the camera timing paths. Always floats.
class MotionPathWindow : public QWidget {
    Q_OBJECT

public:
    explicit MotionPathWindow(QWidget* parent = nullptr);

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
};
