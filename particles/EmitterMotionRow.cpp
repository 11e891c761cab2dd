/*
 * Shows whether a track is animated and where its keys lie around the edit frame. Clicks leave
 * through the four std::function members, and the state comes back through setKeys. The row never
 * works out the result of a click itself, so its owner has to call setKeys after the track or the
 * edit frame changes.
 */
#include "particles/EmitterMotionRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QToolButton* makeButton(QWidget* parent, const QString& text, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText(text);
    button->setToolTip(tip);
    return button;
}

} // namespace

EmitterMotionRow::EmitterMotionRow(QWidget* parent, const QString& label, const QString& tooltip)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(0);
    m_animate = makeButton(this, label.isEmpty() ? tr("Animate location") : label,
                           tooltip.isEmpty()
                               ? tr("Animate where this effect comes from. Dragging its handles "
                                    "on the canvas, or editing the location here, then sets a key "
                                    "at the current frame.")
                               : tooltip);
    m_animate->setCheckable(true);
    m_animate->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_previous = makeButton(this, QStringLiteral("◀"), tr("Previous key"));
    m_key = makeButton(this, QStringLiteral("◇"), tr("Add or remove a key at this frame"));
    m_next = makeButton(this, QStringLiteral("▶"), tr("Next key"));
    m_status = new QLabel(this);
    // Disabled just to get the palette's muted text colour.
    m_status->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(4);
    top->addWidget(m_animate);
    top->addStretch(1);
    auto* keys = new QHBoxLayout;
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(2);
    keys->addWidget(m_previous);
    keys->addWidget(m_key);
    keys->addWidget(m_next);
    keys->addSpacing(6);
    keys->addWidget(m_status);
    keys->addStretch(1);
    layout->addLayout(top);
    layout->addLayout(keys);

    // The table holds pointers to the members, not copies of the functions. The callbacks are
    // still empty while the constructor runs, so each click looks up whatever the owner has
    // assigned by then.
    const std::pair<QToolButton*, std::function<void()> EmitterMotionRow::*> wiring[] = {
        {m_animate, &EmitterMotionRow::toggleAnimated},
        {m_key, &EmitterMotionRow::toggleKey},
        {m_previous, &EmitterMotionRow::gotoPreviousKey},
        {m_next, &EmitterMotionRow::gotoNextKey},
    };
    for (const auto& [button, member] : wiring)
        connect(button, &QToolButton::clicked, this, [this, callback = member] {
            // An unassigned callback makes the click do nothing; calling an empty std::function
            // would throw.
            if (this->*callback)
                (this->*callback)();
        });
}

void EmitterMotionRow::setKeys(const std::vector<int>& keyFrames, int frame) {
    const bool animated = !keyFrames.empty();
    {
        // setChecked emits toggled when the state changes. The blocker keeps a refresh from
        // looking like a user's switch to anyone listening to that signal.
        const QSignalBlocker blocker(m_animate);
        m_animate->setChecked(animated);
    }
    // A linear search, so the key frames may come in any order.
    const bool keyHere = std::find(keyFrames.begin(), keyFrames.end(), frame) != keyFrames.end();
    m_key->setEnabled(animated);
    m_key->setText(keyHere ? QStringLiteral("◆") : QStringLiteral("◇"));
    // Keys at negative frames don't count as a previous key. With keys at -1 and 4 and the edit
    // frame at 3, the previous button is off and the next one on.
    m_previous->setEnabled(std::any_of(keyFrames.begin(), keyFrames.end(),
                                       [frame](int f) { return f >= 0 && f < frame; }));
    m_next->setEnabled(
        std::any_of(keyFrames.begin(), keyFrames.end(), [frame](int f) { return f > frame; }));
    // Frames are counted from 0 inside and from 1 on screen: a key at frame 4 reads "Key 5".
    if (!animated)
        m_status->clear();
    else if (keyHere)
        m_status->setText(tr("Key %1").arg(frame + 1));
    else if (keyFrames.size() == 1)
        m_status->setText(tr("1 key"));
    else
        m_status->setText(tr("%1 keys").arg(keyFrames.size()));
}
