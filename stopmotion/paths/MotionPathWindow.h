#pragma once

#include <QWidget>

class MotionPathPanel;

// The "Motion Paths" tool window around one path panel. Closing it only asks
// the main window to hide it, unless the application quits.
class MotionPathWindow : public QWidget {
    Q_OBJECT

public:
    explicit MotionPathWindow(QWidget* parent = nullptr);

    MotionPathPanel* panel() const { return m_panel; }

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MotionPathPanel* m_panel;
};
