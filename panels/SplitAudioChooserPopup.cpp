/*
 * Builds a modal list of the given clips, previews the selected one on request and records which
 * one the user wants to split. The constructor wires all the controls. The preview and the choice
 * both read the clip id stored on the current row, so ids never have to be looked up from the
 * displayed text. The caller reads chosenClip once the dialog is accepted.
 */
#include "panels/SplitAudioChooserPopup.h"
#include "sound/SoundService.h"

#include "core/Hub.h"
#include "sound/SoundClipPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SplitAudioChooserPopup::SplitAudioChooserPopup(Hub* hub, const std::vector<int>& ids,
                                               QWidget* parent)
    : QDialog(parent)
    , clipIds(ids)
    , m_hub(hub) {
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Split Audio"));
    list = new QListWidget(this);
    playButton = new QPushButton(tr("Play"), this);
    splitButton = new QPushButton(tr("Split"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        tr("Multiple audio clips overlap the playhead. Choose which clip to split:"), this));
    layout->addWidget(list);
    auto* row = new QHBoxLayout();
    row->addWidget(playButton);
    row->addStretch();
    row->addWidget(splitButton);
    row->addWidget(cancel);
    layout->addLayout(row);

    for (const int id : clipIds) {
        QString name = hub ? soundClipDisplayName(*hub, id) : QString();
        if (name.isEmpty())
            name = tr("Untitled");
        // Clip frames count from 0 but the label counts from 1, so a startFrame of 11 reads
        // "starts at frame 12". An id with no clip behind it is still listed, with frame 1.
        const SoundClip* clip = hub ? hub->sound().soundClipById(id) : nullptr;
        auto* item = new QListWidgetItem(
            tr("%1 (starts at frame %2)").arg(name).arg(clip ? clip->startFrame + 1 : 1), list);
        item->setData(Qt::UserRole, id);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    const auto updateButtons = [this] {
        const bool hasCurrent = list->currentItem() != nullptr;
        playButton->setEnabled(hasCurrent);
        splitButton->setEnabled(hasCurrent);
    };
    // Row 0 was selected before the signal is connected below, so the buttons need this first
    // update by hand. An empty list leaves both disabled.
    updateButtons();
    connect(list, &QListWidget::currentRowChanged, this, updateButtons);
    connect(playButton, &QPushButton::clicked, this, [this] {
        if (currentClip() >= 0 && m_hub)
            m_hub->sound().previewSoundClip(currentClip());
    });
    connect(splitButton, &QPushButton::clicked, this, &SplitAudioChooserPopup::choose);
    connect(list, &QListWidget::itemDoubleClicked, this, &SplitAudioChooserPopup::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 260);
}

// Gives -1 when no row is current, which the Play handler tests before previewing.
int SplitAudioChooserPopup::currentClip() const {
    const QListWidgetItem* item = list->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void SplitAudioChooserPopup::choose() {
    if (!list->currentItem())
        return;
    // Stored before accept(), so code reacting to the accepted signal already finds the id.
    // Cancelling leaves chosenClip at -1.
    chosenClip = currentClip();
    accept();
}
