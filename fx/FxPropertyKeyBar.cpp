/*
 * Shows the animation state of one effect setting as a row of four small buttons and passes their
 * clicks on to callbacks. State comes in through setFromProperty, which reduces a track and a
 * frame to four flags, and setState turns those into the icon, key symbol and enabled buttons.
 * Clicks go the other way: they change no track here but run whichever callback the creator has
 * assigned. After a callback edits the track, the bar has to be refreshed from outside to show the
 * result.
 */
#include "fx/FxPropertyKeyBar.h"

#include "model/FxClip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace {

QToolButton* makeKeyBarButton(QWidget* parent, const QString& tooltip, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setToolTip(tooltip);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    // A click leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(16, 16);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { padding: 0px; margin: 0px; background: transparent; border: none; }"
        "QToolButton:hover { background: rgba(255,255,255,28); border-radius: 2px; }"
        "QToolButton:checked { background: transparent; }"));
    return button;
}

// A clock face: blue while the setting is animated, grey while it is static.
QPixmap makeAnimateIcon(bool animated) {
    QPixmap pixmap(14, 14);
    // A new QPixmap starts with undefined contents, so it is cleared before the clock is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(animated ? QColor(80, 180, 255) : QColor(220, 220, 220), 1.4, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(1.6, 1.6, 10.8, 10.8));
    painter.drawLine(QPointF(7, 7), QPointF(7, 4.2));
    painter.drawLine(QPointF(7, 7), QPointF(9.4, 8.2));
    return pixmap;
}

} // namespace

FxPropertyKeyBar::FxPropertyKeyBar(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    animateButton = makeKeyBarButton(this, tr("Animate this property"), true);
    animateButton->setIconSize(QSize(14, 14));
    previousKeyButton = makeKeyBarButton(this, tr("Previous key"), false);
    previousKeyButton->setText(QStringLiteral("\u25C0"));
    keyButton = makeKeyBarButton(this, tr("Add or remove a key at this frame"), false);
    nextKeyButton = makeKeyBarButton(this, tr("Next key"), false);
    nextKeyButton->setText(QStringLiteral("\u25B6"));
    // Holds pointers to the callback members, not copies of them, because the callbacks are still
    // empty during construction and are assigned later. The array order is also the order on
    // screen.
    const std::pair<QToolButton*, std::function<void()> FxPropertyKeyBar::*> buttons[] = {
        {animateButton, &FxPropertyKeyBar::onToggleAnimated},
        {previousKeyButton, &FxPropertyKeyBar::onPreviousKey},
        {keyButton, &FxPropertyKeyBar::onToggleKey},
        {nextKeyButton, &FxPropertyKeyBar::onNextKey},
    };
    for (const auto& entry : buttons) {
        const auto callback = entry.second;
        layout->addWidget(entry.first);
        connect(entry.first, &QToolButton::clicked, this, [this, callback] {
            // The member is read at click time, so a callback may be set or replaced at any
            // moment. Calling an empty std::function would throw, so an unset one is skipped.
            if (this->*callback)
                (this->*callback)();
        });
    }
    setState(false, false, false, false);
}

void FxPropertyKeyBar::setFromProperty(const FxProperty* track, int frame) {
    // With no track, or a static one, the key and arrow buttons are all turned off.
    if (!track || !track->animated) {
        setState(track && track->animated, false, false, false);
        return;
    }
    const auto& keys = track->keys;
    const bool keyHere = track->keyIndexAt(frame) >= 0;
    // Keys ascend by frame, so the first later one found is the nearest. Keys at 5 and 12 with
    // frame 5 give a next key, no previous one, and a key here.
    const auto next = std::find_if(keys.begin(), keys.end(),
                                   [frame](const FxPropertyKey& k) { return k.frame > frame; });
    const auto previous = std::find_if(keys.rbegin(), keys.rend(),
                                       [frame](const FxPropertyKey& k) { return k.frame < frame; });
    // A key at a negative frame does not count as a target, as the playhead cannot be sent there
    // by the arrows.
    const bool hasNext = next != keys.end() && next->frame >= 0;
    const bool hasPrevious = previous != keys.rend() && previous->frame >= 0;
    setState(true, keyHere, hasPrevious, hasNext);
}

void FxPropertyKeyBar::setState(bool animated, bool keyHere, bool hasPrevious, bool hasNext) {
    if (!animateButton || !previousKeyButton || !keyButton || !nextKeyButton)
        return;
    {
        // A refresh shows the state; it must not run the animate callback.
        const QSignalBlocker blocker(animateButton);
        animateButton->setChecked(animated);
    }
    animateButton->setIcon(makeAnimateIcon(animated));
    animateButton->setToolTip(animated ? tr("Stop animating this property")
                                       : tr("Animate this property"));
    keyButton->setEnabled(animated);
    // A filled diamond marks a key at this frame, a hollow one its absence.
    keyButton->setText(keyHere ? QStringLiteral("\u25C6") : QStringLiteral("\u25C7"));
    previousKeyButton->setEnabled(animated && hasPrevious);
    nextKeyButton->setEnabled(animated && hasNext);
}
