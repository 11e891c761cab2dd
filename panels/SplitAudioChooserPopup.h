#pragma once

#include <QDialog>

#include <vector>

class Hub;
class QListWidget;
class QPushButton;

// Picks which of several sound clips under the playhead to split; each can
// be played first.
class SplitAudioChooserPopup : public QDialog {
    Q_OBJECT

public:
    SplitAudioChooserPopup(Hub* hub, const std::vector<int>& clipIds, QWidget* parent = nullptr);

    QListWidget* list = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* splitButton = nullptr;
    std::vector<int> clipIds;
    // Set by Split: the id of the clip to split.
    int chosenClip = -1;

private:
    int currentClip() const;
    void choose();

    Hub* m_hub;
};
