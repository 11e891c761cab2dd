#pragma once

#include "physics/PhysicsPreviewSnapshot.h"

#include <QDialog>

class Hub;
class NumericLineEdit;
class QPushButton;
class QSlider;
class QTimer;

// "Physics Preview": each Preview bakes simulated frames into the real
// timeline from the scene as it was opened; Apply keeps them as one undo
// step, Cancel puts the opening scene back.
class PhysicsPreviewDialog : public QDialog {
    Q_OBJECT

public:
    PhysicsPreviewDialog(Hub& hub, int frameCount, QWidget* parent);

    void preview();
    void clear();
    void apply();
    // After the dialog closed without Apply: the opening scene, current frame
    // and selection come back.
    void restoreOpeningScene();
    bool applied() const { return m_applied; }
    int firstBakedFrame() const { return m_firstBaked; }
    int lastBakedFrame() const { return m_lastBaked; }

    NumericLineEdit* framesEdit = nullptr;
    QPushButton* previewButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* firstButton = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* lastButton = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QSlider* slider = nullptr;

private:
    void stopPlayback();
    void refreshSlider();
    void jumpTo(int frame);
    void setBakedButtons(bool on);

    Hub& m_hub;
    PhysicsPreviewSnapshot m_opening;
    int m_savedCurrent = 0;
    std::vector<int> m_savedSelection;
    int m_firstBaked = -1;
    int m_lastBaked = -1;
    bool m_applied = false;
};
