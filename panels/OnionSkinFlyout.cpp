/*
 * Builds the onion-skin popup and keeps its widgets in step with the display settings. Opening it
 * runs syncFromDirector, which loads the widgets from DisplayService while m_syncing is set, so
 * the handlers this sets off don't write the values back. A user's edit goes the other way: the
 * handler writes the setting and, while the two sides are linked, copies the value to the opposite
 * widget and setting. Slots run from 1 nearest the centre to 5 farthest out on both sides, and sit
 * in the slider and eye lists at slot - 1.
 */
#include "panels/OnionSkinFlyout.h"

#include "color/ColorPickerPopup.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "widgets/DeferredIcon.h"
#include "widgets/EyeIcon.h"
#include "widgets/FontSizing.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

DisplayService& display() {
    return Hub::instance()->display();
}

QIcon linkIcon(bool linked) {
    return deferredIcon(linked ? QStringLiteral(":/Resources/onionskin_opacity_link.svg")
                               : QStringLiteral(":/Resources/onionskin_opacity_unlink.svg"));
}

// The button starts checked with the linked icon. Its handler is connected later, so this start
// state writes no setting, and syncFromDirector replaces it with the stored one.
QToolButton* makeLinkButton(QWidget* parent, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setCheckable(true);
    button->setChecked(true);
    button->setIcon(linkIcon(true));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

SegmentedToggle* makeTwoWayToggle(QWidget* parent, const QString& first, const QString& second) {
    auto* toggle = new SegmentedToggle(parent);
    toggle->setSegmentCount(2);
    toggle->setSegmentText(0, first);
    toggle->setSegmentText(1, second);
    toggle->setEqualSegmentWidths(true);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return toggle;
}

// The slider counts in whole percent while the setting is a fraction, so syncFromDirector
// multiplies by 100 and opacityEdited divides by it. The two dynamic properties tag the widget
// with its slot and side; the handlers in makeSide don't read them but capture the same values.
QSlider* makeOpacitySlider(QWidget* parent, int slot, bool previous) {
    auto* slider = new QSlider(Qt::Vertical, parent);
    slider->setProperty("class", QStringLiteral("Slider"));
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->setRange(0, 100);
    slider->setMinimumHeight(100);
    slider->setFixedWidth(20);
    slider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    slider->setProperty("onionSlot", slot);
    slider->setProperty("onionPrevious", previous);
    return slider;
}

QToolButton* makeEyeButton(QWidget* parent, int slot, bool previous) {
    auto* button = new QToolButton(parent);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(22, 22);
    button->setIconSize(QSize(18, 18));
    button->setIcon(eyeIcon(false));
    button->setToolTip(QObject::tr("Show/hide this onion frame"));
    button->setProperty("onionSlot", slot);
    button->setProperty("onionPrevious", previous);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border-radius: 4px; background: transparent; border: 1px solid "
        "transparent; }QToolButton:hover { background: rgba(255, 255, 255, 0.08); "
        "}QToolButton:checked { background: rgba(168, 106, 221, 0.22); border: 1px solid "
        "#a86add; }"));
    return button;
}

QToolButton* makeTintSwatch(QWidget* parent) {
    auto* swatch = new QToolButton(parent);
    swatch->setFixedSize(40, 22);
    swatch->setCursor(Qt::PointingHandCursor);
    return swatch;
}

// Moves the label and the editor from the parent they were made with into a new column, which then
// owns both.
QWidget* countColumn(QWidget* parent, QLabel* label, SliderEdit* editor) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    label->setParent(column);
    editor->setParent(column);
    layout->addWidget(label);
    layout->addWidget(editor);
    return column;
}

SliderEdit* makeCountEditor(QWidget* parent) {
    auto* editor = new SliderEdit(parent);
    editor->useIntegerInput();
    // The upper bound matches the five slots that makeSide builds for a side. A count of 0 is
    // allowed and hides all of them.
    editor->setRange(0, 5);
    editor->setEditWidth(26);
    return editor;
}

} // namespace

OnionSkinFlyout::OnionSkinFlyout(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("OnionSkinFlyout"));
    setAttribute(Qt::WA_StyledBackground);
    // Leaves the window see-through outside the rounded rectangle that paintEvent draws; otherwise
    // the square corners of the window would show.
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumWidth(360);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(10);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(tr("Onion Skin"), header);
    QFont titleFont = resizedFont(m_title->font(), 1);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_close = new QToolButton(header);
    m_close->setIcon(deferredIcon(QStringLiteral(":/Resources/onionskin_close.svg")));
    m_close->setIconSize(QSize(12, 12));
    m_close->setFixedSize(22, 22);
    m_close->setToolTip(tr("Close"));
    headerLayout->addWidget(m_title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_close);
    main->addWidget(header);

    m_sourceToggle = makeTwoWayToggle(this, tr("Drawings"), tr("Frames"));
    main->addWidget(m_sourceToggle);

    auto* counts = new QWidget(this);
    auto* countsLayout = new QHBoxLayout(counts);
    countsLayout->setContentsMargins(0, 0, 0, 0);
    countsLayout->setSpacing(8);
    m_prevCount = makeCountEditor(counts);
    m_nextCount = makeCountEditor(counts);
    m_prevCountLabel = new QLabel(tr("Previous Drawings"), counts);
    m_nextCountLabel = new QLabel(tr("Next Drawings"), counts);
    m_linkCounts = makeLinkButton(counts, tr("Link previous and next counts"));
    countsLayout->addWidget(countColumn(counts, m_prevCountLabel, m_prevCount), 1);
    countsLayout->addWidget(m_linkCounts, 0, Qt::AlignVCenter);
    countsLayout->addWidget(countColumn(counts, m_nextCountLabel, m_nextCount), 1);
    main->addWidget(counts);

    m_colorToggle = makeTwoWayToggle(this, tr("Tinted"), tr("Original Colors"));
    main->addWidget(m_colorToggle);

    m_tintRow = new QWidget(this);
    auto* tintLayout = new QHBoxLayout(m_tintRow);
    tintLayout->setContentsMargins(0, 0, 0, 0);
    tintLayout->setSpacing(8);
    m_prevTint = makeTintSwatch(m_tintRow);
    m_nextTint = makeTintSwatch(m_tintRow);
    tintLayout->addWidget(new QLabel(tr("Previous"), m_tintRow));
    tintLayout->addWidget(m_prevTint);
    tintLayout->addStretch(1);
    tintLayout->addWidget(new QLabel(tr("Next"), m_tintRow));
    tintLayout->addWidget(m_nextTint);
    main->addWidget(m_tintRow);

    main->addWidget(new QLabel(tr("Opacity"), this));
    m_opacityArea = new QWidget(this);
    m_opacityArea->setMinimumHeight(128);
    auto* areaLayout = new QHBoxLayout(m_opacityArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(6);
    m_linkOpacity = makeLinkButton(m_opacityArea, tr("Link previous and next opacity"));
    // makeSide parents its widgets to m_opacityArea, so the area must exist before this call. The
    // two calls with the link button between them give the order from left to right.
    areaLayout->addWidget(makeSide(true), 1);
    areaLayout->addWidget(m_linkOpacity, 0, Qt::AlignVCenter);
    areaLayout->addWidget(makeSide(false), 1);
    main->addWidget(m_opacityArea);

    connect(m_close, &QToolButton::clicked, this, &OnionSkinFlyout::closePopup);
    connect(m_sourceToggle, &QAbstractButton::toggled, this, [this](bool checked) {
        if (m_syncing)
            return;
        // Checked means mode 1, which updateCountLabels reads as frames, so the labels are renamed
        // only after the setting is written.
        display().setOnionSkinSourceMode(checked ? 1 : 0);
        updateCountLabels();
    });
    connect(m_colorToggle, &QAbstractButton::toggled, this, [this](bool checked) {
        if (m_syncing)
            return;
        display().setOnionSkinColorMode(checked ? 1 : 0);
        // The tints matter only in mode 0. The mode is read back from the service, so the row
        // follows what was really stored.
        m_tintRow->setVisible(display().onionColorMode == 0);
    });
    connect(m_prevCount, &SliderEdit::valueChanged, this,
            [this](double value) { countEdited(true, value); });
    connect(m_nextCount, &SliderEdit::valueChanged, this,
            [this](double value) { countEdited(false, value); });
    // On linking, the previous side wins: with 3 before and 1 after, the next count becomes 3. The
    // full reload that follows shows the matching slots and disables the next editor; on
    // unlinking, the same reload enables it again.
    connect(m_linkCounts, &QToolButton::toggled, this, [this](bool checked) {
        if (m_syncing)
            return;
        m_linkCounts->setIcon(linkIcon(checked));
        display().setOnionCountsLinked(checked);
        if (checked)
            display().setNextOnionCount(int(m_prevCount->editValue()));
        syncFromDirector();
    });
    // This handler copies no opacity between the sides. opacityEdited mirrors a slot when one of
    // its sliders next moves.
    connect(m_linkOpacity, &QToolButton::toggled, this, [this](bool checked) {
        if (m_syncing)
            return;
        display().setOnionOpacityLinked(checked);
        m_linkOpacity->setIcon(linkIcon(checked));
    });
    connect(m_prevTint, &QToolButton::clicked, this, [this] { openTintPicker(true); });
    connect(m_nextTint, &QToolButton::clicked, this, [this] { openTintPicker(false); });
}

// Builds one side as a row of sliders above a row of eye buttons and fills that side's two lists.
// The lookups by slot, and with them syncFromDirector and updateSlotVisibility, rely on both lists
// being full once the constructor is done.
QWidget* OnionSkinFlyout::makeSide(bool previous) {
    auto* side = new QWidget(m_opacityArea);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const auto makeRow = [side](int minimumHeight) {
        auto* row = new QWidget(side);
        row->setMinimumHeight(minimumHeight);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(4);
        return row;
    };
    QWidget* sliders = makeRow(100);
    QWidget* eyes = makeRow(0);
    layout->addWidget(sliders, 1);
    layout->addWidget(eyes, 0);
    QList<QSlider*>& sliderList = previous ? m_prevSliders : m_nextSliders;
    QList<QToolButton*>& eyeList = previous ? m_prevEyes : m_nextEyes;
    // Sized before the loop because the previous side fills its lists from the back: step 0 has
    // slot 5 and writes index 4. Storing by slot and not by place on screen lets both sides be
    // looked up in the same way.
    sliderList.resize(5);
    eyeList.resize(5);
    // The previous side reads 5..1 towards the centre, the next side 1..5 from it.
    for (int step = 0; step < 5; ++step) {
        const int slot = previous ? 5 - step : step + 1;
        QSlider* slider = makeOpacitySlider(sliders, slot, previous);
        QToolButton* eye = makeEyeButton(eyes, slot, previous);
        sliders->layout()->addWidget(slider);
        sliders->layout()->setAlignment(slider, Qt::AlignHCenter);
        eyes->layout()->addWidget(eye);
        eyes->layout()->setAlignment(eye, Qt::AlignHCenter);
        sliderList[slot - 1] = slider;
        eyeList[slot - 1] = eye;
        connect(slider, &QSlider::valueChanged, this,
                [this, previous, slot](int value) { opacityEdited(previous, slot, value); });
        connect(eye, &QToolButton::toggled, this, [this, eye, previous, slot](bool checked) {
            // The icon follows the button even during a sync, since it only shows the state; just
            // the write to the settings is held back.
            eye->setIcon(eyeIcon(checked));
            if (!m_syncing)
                display().setOnionSlotEnabled(previous, slot, checked);
        });
    }
    return side;
}

// Gives null for a slot outside 1 to 5. The callers here that loop over 1 to 5 use the result
// without a test, so their bounds and the list size must stay equal.
QSlider* OnionSkinFlyout::opacitySlider(bool previous, int slot) const {
    const QList<QSlider*>& list = previous ? m_prevSliders : m_nextSliders;
    return slot >= 1 && slot <= list.size() ? list[slot - 1] : nullptr;
}

QToolButton* OnionSkinFlyout::eyeButton(bool previous, int slot) const {
    const QList<QToolButton*>& list = previous ? m_prevEyes : m_nextEyes;
    return slot >= 1 && slot <= list.size() ? list[slot - 1] : nullptr;
}

void OnionSkinFlyout::closePopup() {
    close();
}

void OnionSkinFlyout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(17, 17, 17), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(48, 48, 48));
    // The one-pixel pen is centred on the path, so half a pixel of inset puts the line on whole
    // pixels: a width of 360 is drawn from 0.5 to 359.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void OnionSkinFlyout::showNear(QWidget* anchor) {
    // Loading comes before measuring, because the counts, the labels and the tint row change the
    // size that adjustSize arrives at.
    syncFromDirector();
    adjustSize();
    const QSize size = this->size();
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    // screenAt gives null when the anchor's corner lies on no screen, for instance when a window
    // is partly dragged off the desktop. The anchor's own screen and then the primary one stand
    // in.
    const QScreen* screen = QGuiApplication::screenAt(corner);
    if (!screen)
        screen = anchor->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    int x = corner.x();
    int y = corner.y() + anchor->height() + 4;
    if (screen) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1919 a
        // popup 360 wide gets 1560 at most and ends exactly at 1919.
        const int maxX = area.right() - size.width() + 1;
        if (maxX < corner.x())
            x = maxX;
        else if (corner.x() < area.left())
            x = area.left();
        // The 4 is the gap to the anchor, kept on whichever side the popup opens.
        if (corner.y() + anchor->height() + 4 + size.height() > area.bottom())
            y = corner.y() - size.height() - 4;
        // Covers the case where there is no room above either. With an area from 0 to 599, an
        // anchor at 300 that is 24 high and a popup 400 high, below would end at 728 and above
        // would start at -104, so the popup starts at 0 and overlaps the anchor.
        const int maxY = area.bottom() - size.height() + 1;
        if (maxY < y)
            y = maxY;
        else if (y < area.top())
            y = area.top();
    }
    move(x, y);
    show();
    raise();
    activateWindow();
}

// Loads every widget from the settings. It clears m_syncing at its end whatever the flag was
// before, so it must not be called from within another guarded section, and an early return added
// here would leave all the handlers mute.
void OnionSkinFlyout::syncFromDirector() {
    m_syncing = true;
    const DisplayService& settings = display();
    m_sourceToggle->setChecked(settings.onionSourceMode == 1);
    m_colorToggle->setChecked(settings.onionColorMode == 1);
    m_prevCount->setValue(settings.prevOnionCount);
    m_nextCount->setValue(settings.nextOnionCount);
    m_linkCounts->setChecked(settings.linkOnionCounts);
    // Set by hand, because the toggled handlers of both link buttons return during a sync before
    // they reach their icon.
    m_linkCounts->setIcon(linkIcon(settings.linkOnionCounts));
    m_linkOpacity->setChecked(settings.linkOnionOpacities);
    m_linkOpacity->setIcon(linkIcon(settings.linkOnionOpacities));
    for (int slot = 1; slot <= 5; ++slot) {
        for (const bool previous : {true, false}) {
            // Rounding matters here: a stored 0.29 times 100 comes out just below 29, and a plain
            // cast would show 28.
            opacitySlider(previous, slot)
                ->setValue(int(std::lround(settings.getOnionOpacity(previous, slot) * 100.0)));
            QToolButton* eye = eyeButton(previous, slot);
            eye->setChecked(settings.isOnionSlotEnabled(previous, slot));
            eye->setIcon(eyeIcon(eye->isChecked()));
        }
    }
    updateCountLabels();
    // While the counts are linked, the next side follows the previous one, so only the previous
    // editor takes input.
    m_nextCount->setEnabled(!settings.linkOnionCounts);
    updateTintSwatches();
    m_tintRow->setVisible(settings.onionColorMode == 0);
    updateSlotVisibility();
    m_syncing = false;
}

void OnionSkinFlyout::updateCountLabels() {
    const bool frames = display().onionSourceMode == 1;
    m_prevCountLabel->setText(frames ? tr("Previous Frames") : tr("Previous Drawings"));
    m_nextCountLabel->setText(frames ? tr("Next Frames") : tr("Next Drawings"));
}

void OnionSkinFlyout::updateTintSwatches() {
    const QString style =
        QStringLiteral("QToolButton { background-color: %1; border: 1px solid #777; "
                       "border-radius: 4px; }");
    // HexRgb leaves out the alpha, which gives the style sheet a plain #rrggbb colour.
    m_prevTint->setStyleSheet(style.arg(display().prevOnionColor.name(QColor::HexRgb)));
    m_nextTint->setStyleSheet(style.arg(display().nextOnionColor.name(QColor::HexRgb)));
}

// Shows slots up to the side's count: with a count of 2, slots 1 and 2 are shown and 3 to 5
// hidden. Hidden sliders and eyes keep their values and are still loaded by syncFromDirector.
void OnionSkinFlyout::updateSlotVisibility() {
    for (int slot = 1; slot <= 5; ++slot) {
        for (const bool previous : {true, false}) {
            const bool shown =
                slot <= (previous ? display().prevOnionCount : display().nextOnionCount);
            opacitySlider(previous, slot)->setVisible(shown);
            eyeButton(previous, slot)->setVisible(shown);
        }
    }
}

void OnionSkinFlyout::countEdited(bool previous, double value) {
    if (m_syncing)
        return;
    const int count = int(std::lround(value));
    DisplayService& settings = display();
    if (previous)
        settings.setPrevOnionCount(count);
    else
        settings.setNextOnionCount(count);
    if (settings.linkOnionCounts) {
        // Without the guard the other editor's valueChanged would enter this method again for its
        // own side. As the guard also silences that handler, the other side's setting has to be
        // written explicitly below.
        m_syncing = true;
        (previous ? m_nextCount : m_prevCount)->setValue(count);
        m_syncing = false;
        if (previous)
            settings.setNextOnionCount(count);
        else
            settings.setPrevOnionCount(count);
    }
    // Runs after both settings are written, since it reads the counts from the service and not
    // from the editors.
    updateSlotVisibility();
}

void OnionSkinFlyout::opacityEdited(bool previous, int slot, int value) {
    if (m_syncing)
        return;
    // Percent becomes a fraction, so 35 is stored as 0.35.
    display().setOnionOpacity(previous, slot, float(value) / 100.0f);
    if (!display().linkOnionOpacities)
        return;
    // As with the counts, the mirrored slider is moved silently and its setting written
    // afterwards. The same slot number is used on both sides, so slot 2 before pairs with slot 2
    // after.
    m_syncing = true;
    opacitySlider(!previous, slot)->setValue(value);
    m_syncing = false;
    display().setOnionOpacity(!previous, slot, float(value) / 100.0f);
}

void OnionSkinFlyout::openTintPicker(bool previous) {
    // A reference to the member, so that the picker made below is kept for the next opening. Each
    // side has its own picker, whose handler captures the side it was made for.
    ColorPickerPopup*& picker = previous ? m_prevPicker : m_nextPicker;
    if (!picker) {
        picker = new ColorPickerPopup(this);
        picker->setModeOptions({false, false, false, false, 0});
        // Connected only when the picker is made; doing it at every opening would add another
        // handler each time.
        connect(picker, &ColorPickerPopup::primaryColorChanged, this,
                [this, previous](QColor color) {
                    // Tints are stored opaque; their strength is the slot opacity.
                    color.setAlpha(255);
                    if (previous)
                        display().setOnionPrevTint(color);
                    else
                        display().setOnionNextTint(color);
                    updateTintSwatches();
                });
    }
    QToolButton* swatch = tintSwatch(previous);
    FillPaintData paint;
    paint.paint =
        GradientData::fromColor(previous ? display().prevOnionColor : display().nextOnionColor);
    // The kept picker still holds its last state, so the current tint is put in at each opening.
    picker->setFillPaint(paint);
    picker->showAt(swatch->mapToGlobal(QPoint(0, swatch->height() + 4)));
}
