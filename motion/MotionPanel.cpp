#include "motion/MotionPanel.h"

#include "core/Hub.h"
#include "core/UnavailableCommand.h"
#include "core/motion/MotionService.h"
#include "devices/GamepadState.h"
#include "geometry/Utilities.h"
#include "lipsync/LipSyncService.h"
#include "motion/ControllerInputCombo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

MotionService& motion() {
    return Hub::instance()->motion();
}

QToolButton* makeTransportButton(QWidget* parent, const QString& text, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(26);
    return button;
}

QToolButton* makeUtilityButton(QWidget* parent, const QString& text, const QString& tooltip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("MotionUtility"));
    button->setText(text);
    button->setToolTip(tooltip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(24);
    return button;
}

QLabel* makeLabel(QWidget* parent, const QString& text, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Re-polishes the chip only when what the style sheet reads changed.
void setMotionChipState(QToolButton* chip, bool empty, bool faded, bool armed) {
    const QSignalBlocker block(chip);
    chip->setChecked(armed);
    const bool restyle =
        chip->property("empty").toBool() != empty || chip->property("faded").toBool() != faded;
    chip->setProperty("empty", empty);
    chip->setProperty("faded", faded);
    if (restyle) {
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
}

void setTextIfChanged(QToolButton* button, const QString& text) {
    if (button->text() != text)
        button->setText(text);
}

void selectData(QComboBox* combo, int value) {
    const QSignalBlocker block(combo);
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

MotionPanel::MotionPanel(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("MotionPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(tr("Motion"));
    setMinimumSize(300, 320);
    m_partLabels = {tr("Head"),          tr("Lower torso"), tr("Left upper arm"),
                    tr("Left forearm"),  tr("Left hand"),   tr("Right upper arm"),
                    tr("Right forearm"), tr("Right hand"),  tr("Left thigh"),
                    tr("Left shin"),     tr("Left foot"),   tr("Right thigh"),
                    tr("Right shin"),    tr("Right foot"),  tr("Upper torso")};
    m_partTooltips = {
        tr("Head tilt, from the line between the ears"),
        tr("The lower back, from the hips to the middle of the spine. On its own, this bone "
           "carries the whole back."),
        tr("Left upper arm, from shoulder to elbow"),
        tr("Left forearm, from elbow to wrist"),
        tr("Left hand, from wrist to fingertip"),
        tr("Right upper arm, from shoulder to elbow"),
        tr("Right forearm, from elbow to wrist"),
        tr("Right hand, from wrist to fingertip"),
        tr("Left thigh"),
        tr("Left shin"),
        tr("Left foot"),
        tr("Right thigh"),
        tr("Right shin"),
        tr("Right foot"),
        tr("The upper back, from the middle of the spine to the shoulders. On its own, this "
           "bone carries the whole back.")};

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    outer->setSpacing(6);
    auto* selector = new QHBoxLayout;
    selector->setSpacing(4);
    m_cameraPageButton = makeTransportButton(this, tr("Camera"), QStringLiteral("MotionTransport"));
    m_cameraPageButton->setToolTip(tr("Drive the figure from the camera, a controller, or keys."));
    m_cameraPageButton->setProperty("motionPage", 0);
    m_cameraPageButton->setChecked(true);
    m_libraryPageButton =
        makeTransportButton(this, tr("Library"), QStringLiteral("MotionTransport"));
    m_libraryPageButton->setToolTip(tr("Built-in poses and actions."));
    m_libraryPageButton->setProperty("motionPage", 1);
    connect(m_cameraPageButton, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(m_libraryPageButton, &QToolButton::clicked, this, [this] { showPage(1); });
    selector->addWidget(m_cameraPageButton);
    selector->addWidget(m_libraryPageButton);
    outer->addLayout(selector);

    m_pages = new QStackedWidget(this);
    auto* cameraPage = new QWidget(m_pages);
    auto* page = new QVBoxLayout(cameraPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(6);
    buildCameraPage(page);
    m_pages->addWidget(cameraPage);
    m_libraryHost = new QWidget(m_pages);
    auto* library = new QVBoxLayout(m_libraryHost);
    library->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_libraryHost);
    outer->addWidget(m_pages, 1);

    MotionService& service = motion();
    connect(&service, &MotionService::motionStateChanged, this, [this] {
        if (isVisible())
            refresh();
    });
    connect(&service, &MotionService::liveMotionTicked, this, [this] {
        if (isVisible())
            refreshCameraWindow();
    });
    refresh();
}

void MotionPanel::buildCameraPage(QVBoxLayout* page) {
    MotionService& service = motion();
    m_status = makeLabel(this, QString(), "MotionStatus");
    m_status->setWordWrap(true);
    m_status->setMaximumHeight(48);
    page->addWidget(m_status);

    m_cameraChooser = new QComboBox(this);
    m_cameraChooser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_cameraChooser, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating && index >= 0)
            motion().setMotionCameraIndex(index);
    });
    page->addWidget(m_cameraChooser);
    m_controller = makeLabel(this, QString(), "MotionStatus");
    m_controller->setWordWrap(true);
    page->addWidget(m_controller);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(4);
    m_camera = makeTransportButton(this, tr("Camera"), QStringLiteral("MotionTransport"));
    connect(m_camera, &QToolButton::clicked, this,
            [] { motion().setMotionCameraOn(!motion().isMotionCameraOn()); });
    m_follow = makeTransportButton(this, tr("Follow"), QStringLiteral("MotionTransport"));
    m_follow->setToolTip(tr("Show the mapping on the stage without writing keys."));
    connect(m_follow, &QToolButton::clicked, this,
            [] { motion().setMotionFollow(!motion().isMotionFollowOn()); });
    transport->addWidget(m_camera);
    transport->addWidget(m_follow);
    m_record = makeTransportButton(this, tr("Record"), QStringLiteral("MotionTransport"));
    m_record->setToolTip(tr("Write the performance onto the layer from the playhead. One undo "
                            "puts it back."));
    connect(m_record, &QToolButton::clicked, this, [] {
        MotionService& service = motion();
        service.setMotionRecording(!service.isMotionRecording() &&
                                   !service.isMotionCountdownRunning());
    });
    transport->addWidget(m_record);
    page->addLayout(transport);

    auto* options = new QHBoxLayout;
    options->setSpacing(8);
    m_mirror = new QCheckBox(tr("Mirror"), this);
    m_mirror->setToolTip(
        tr("Camera is a mirror. Your left side drives the left side of the screen."));
    connect(m_mirror, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            motion().setMotionMirror(on);
    });
    m_showCamera = new QCheckBox(tr("Show camera"), this);
    m_showCamera->setToolTip(tr("Open a separate camera window."));
    connect(m_showCamera, &QCheckBox::toggled, this, [this] {
        if (!m_updating)
            showCameraWindowIfWanted();
    });
    m_voice = new QCheckBox(tr("Voice"), this);
    m_voice->setToolTip(tr("Record the microphone with the performance as a \"Voice\" sound."));
    connect(m_voice, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            motion().setMotionRecordVoice(on);
    });
    options->addWidget(m_mirror);
    options->addWidget(m_showCamera);
    options->addWidget(m_voice);
    options->addStretch();
    page->addLayout(options);

    m_moveFigure = new QCheckBox(tr("Move the figure"), this);
    m_moveFigure->setToolTip(tr("Slide with you after you raise both arms overhead. Until then the "
                                "figure stays where you drew it."));
    connect(m_moveFigure, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            motion().setMotionFollowPosition(on);
    });
    page->addWidget(m_moveFigure);

    const auto sliderRow = [this, page](const QString& label, const QString& tooltip,
                                        QSlider*& slider, QLabel*& value, auto apply) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(makeLabel(this, label, "MotionSection"));
        slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(0, 100);
        slider->setToolTip(tooltip);
        value = makeLabel(this, QString(), "MotionSection");
        value->setMinimumWidth(32);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(slider, &QSlider::valueChanged, this, [this, value, apply](int n) {
            value->setText(QStringLiteral("%1%").arg(n));
            if (!m_updating)
                apply(n);
        });
        row->addWidget(slider, 1);
        row->addWidget(value);
        page->addLayout(row);
    };
    sliderRow(tr("Strength"),
              tr("100% uses the camera. Lower keeps more of the pose already on the frame."),
              m_strength, m_strengthValue, [](int n) { motion().setMotionStrength(n); });
    sliderRow(tr("Smoothing"),
              tr("None follows the camera immediately. Higher settles jitter, and the top of the "
                 "slider adds lag."),
              m_smoothing, m_smoothingValue, [](int n) { motion().setMotionSmoothing(n); });

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("MotionScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("MotionScrollHost"));
    auto* rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(6);
    buildBindingRows(rows);
    rows->addStretch();
    scroll->setWidget(host);
    scroll->viewport()->setAutoFillBackground(false);
    page->addWidget(scroll, 1);
    Q_UNUSED(service);
}

MotionPanel::PickerRow MotionPanel::makePickerRow(QWidget* parent, const QString& tooltip,
                                                  int inputKind, const QString& inputTooltip) {
    PickerRow row;
    row.row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    row.chip = new QToolButton(row.row);
    row.chip->setObjectName(QStringLiteral("MotionChip"));
    row.chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row.chip->setCheckable(true);
    row.chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row.chip->setFixedHeight(24);
    row.chip->setProperty("empty", true);
    row.chip->setToolTip(tooltip);
    layout->addWidget(row.chip, 1);
    if (inputKind >= 0) {
        row.input = new QComboBox(row.row);
        fillControllerInputCombo(row.input, inputKind);
        row.input->setToolTip(inputTooltip);
        row.input->setFixedWidth(96);
        row.input->hide();
        layout->addWidget(row.input);
    }
    row.clear = new QToolButton(row.row);
    row.clear->setObjectName(QStringLiteral("MotionClear"));
    row.clear->setText(QStringLiteral("×"));
    row.clear->setToolTip(tr("Remove this mapping"));
    row.clear->setFixedSize(18, 24);
    row.clear->setAutoRaise(true);
    row.clear->hide();
    layout->addWidget(row.clear);
    return row;
}

QWidget* MotionPanel::makeMorphLine(QWidget* parent, MorphRow& row) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    row.picker.row->setParent(line);
    layout->addWidget(row.picker.row, 2);
    row.morph = new QComboBox(line);
    row.morph->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(row.morph, 3);
    return line;
}

void MotionPanel::buildBindingRows(QVBoxLayout* rows) {
    QWidget* host = rows->parentWidget();
    const QString limbInput =
        tr("Off leaves this mapped and still. Camera uses the webcam. A stick "
           "points this segment all the way around.");
    for (int part = 0; part < 15; ++part) {
        m_parts[std::size_t(part)] =
            makePickerRow(host, m_partTooltips[std::size_t(part)], 1, limbInput);
        const PickerRow& row = m_parts[std::size_t(part)];
        connect(row.chip, &QToolButton::clicked, this,
                [part] { motion().toggleMotionPartPick(part); });
        connect(row.clear, &QToolButton::clicked, this,
                [part] { motion().clearMotionPartBinding(part); });
        connect(row.input, &QComboBox::currentIndexChanged, this, [this, part, row] {
            if (!m_updating)
                motion().setMotionPartPad(part, row.input->currentData().toInt());
        });
    }

    rows->addWidget(makeLabel(host, tr("Face"), "MotionSection"));
    rows->addWidget(m_parts[0].row);

    const QString eyeInput =
        tr("WASD or the arrow keys look while held and return to center when released.");
    m_leftEye = makePickerRow(host, tr("Left eye. The pupil follows where you look."), 0, eyeInput);
    m_rightEye =
        makePickerRow(host, tr("Right eye. The pupil follows where you look."), 0, eyeInput);
    auto* eyes = new QHBoxLayout;
    eyes->setSpacing(4);
    eyes->addWidget(m_leftEye.row);
    eyes->addWidget(m_rightEye.row);
    rows->addLayout(eyes);

    m_blink.picker =
        makePickerRow(host, tr("Blink. A closed eye drives this morph toward its high end."), 5,
                      tr("Choose Key, then press the key. Hold it to blink. Escape cancels."));
    m_turn.picker = makePickerRow(
        host, tr("Turn. A turn to screen right drives this morph toward its high end."), 4,
        tr("A/D or the left and right arrows turn either way. A button turns toward screen right. "
           "Releasing returns to rest."));
    m_nod.picker = makePickerRow(
        host, tr("Nod. A nod down drives this morph toward its high end."), 3,
        tr("W/S or the up and down arrows nod either way. A button nods down. Releasing returns "
           "to rest."));
    rows->addWidget(makeMorphLine(host, m_blink));
    rows->addWidget(makeMorphLine(host, m_turn));
    rows->addWidget(makeMorphLine(host, m_nod));

    const std::array<PickerRow*, 5> faceRows{&m_leftEye, &m_rightEye, &m_blink.picker,
                                             &m_turn.picker, &m_nod.picker};
    for (int facePart = 1; facePart <= 5; ++facePart) {
        const PickerRow* row = faceRows[std::size_t(facePart - 1)];
        connect(row->chip, &QToolButton::clicked, this,
                [facePart] { motion().toggleFacePickMode(facePart); });
        connect(row->clear, &QToolButton::clicked, this,
                [facePart] { motion().clearFaceBinding(facePart); });
        connect(row->input, &QComboBox::currentIndexChanged, this, [this, facePart, row] {
            const int input = row->input->currentData().toInt();
            if (!m_updating && input != -20)
                motion().setMotionFacePad(facePart, input);
        });
    }
    const std::array<std::pair<QComboBox*, void (MotionService::*)(const QString&)>, 3> morphs{
        std::pair{m_blink.morph, &MotionService::setMotionBlinkChannel},
        std::pair{m_turn.morph, &MotionService::setMotionTurnChannel},
        std::pair{m_nod.morph, &MotionService::setMotionNodChannel}};
    for (const auto& [combo, setter] : morphs) {
        connect(combo, &QComboBox::currentTextChanged, this, [this, setter](const QString& text) {
            if (!m_updating && !text.isEmpty())
                (motion().*setter)(text);
        });
    }

    PickerRow mouth = makePickerRow(host,
                                    tr("Mouth setup. Opens directly once a segment is set. "
                                       "Otherwise choose the segment first."),
                                    -1, QString());
    m_mouthChip = mouth.chip;
    m_mouthClear = mouth.clear;
    connect(m_mouthChip, &QToolButton::clicked, this, [] {
        // A bound mouth opens its set-up; an unbound one is picked first.
        if (const auto binding = motion().selectedMotionBinding(); binding && binding->mouth >= 0)
            Hub::instance()->lipSync().openLipSyncPopup(false);
        else
            motion().toggleFacePickMode(6);
    });
    connect(m_mouthClear, &QToolButton::clicked, this, [] { motion().clearFaceBinding(6); });
    rows->addWidget(mouth.row);

    rows->addWidget(makeLabel(host, tr("Body"), "MotionSection"));
    m_showLimbsLine = makeUtilityButton(
        host, tr("Show limbs"),
        tr("Nothing mapped. The animated body is left alone. Map arms and legs yourself."));
    connect(static_cast<QToolButton*>(m_showLimbsLine), &QToolButton::clicked, this, [this] {
        m_showLimbs = true;
        refresh();
    });
    rows->addWidget(m_showLimbsLine);
    m_bodyBlock = new QWidget(host);
    auto* grid = new QGridLayout(m_bodyBlock);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    struct Cell {
        int part, row, column;
    };
    for (const Cell& cell :
         {Cell{14, 0, -1}, Cell{1, 1, -1}, Cell{2, 2, 0}, Cell{5, 2, 1}, Cell{3, 3, 0},
          Cell{6, 3, 1}, Cell{4, 4, 0}, Cell{7, 4, 1}, Cell{8, 5, 0}, Cell{11, 5, 1}, Cell{9, 6, 0},
          Cell{12, 6, 1}, Cell{10, 7, 0}, Cell{13, 7, 1}}) {
        QWidget* row = m_parts[std::size_t(cell.part)].row;
        row->setParent(m_bodyBlock);
        if (cell.column < 0)
            grid->addWidget(row, cell.row, 0, 1, 2);
        else
            grid->addWidget(row, cell.row, cell.column);
    }
    m_bodyBlock->hide();
    rows->addWidget(m_bodyBlock);

    m_pickHint =
        makeLabel(host, tr("Click a segment on the stage. × removes a mapping."), "MotionStatus");
    m_pickHint->setWordWrap(true);
    m_pickHint->hide();
    rows->addWidget(m_pickHint);
    m_choiceBlock = new QWidget(host);
    m_choiceLayout = new QVBoxLayout(m_choiceBlock);
    m_choiceLayout->setContentsMargins(0, 0, 0, 0);
    m_choiceLayout->setSpacing(4);
    m_choiceBlock->hide();
    rows->addWidget(m_choiceBlock);
}

void MotionPanel::refresh() {
    motion().autoMapSelectedFigure();
    m_updating = true;
    refreshCameraStatus();
    refreshCameraControls();
    refreshFaceRows();
    refreshPartRows();
    rebuildSegmentChoices();
    m_updating = false;
    refreshCameraWindow();
}

void MotionPanel::refreshCameraStatus() {
    const GamepadState pad = readGamepadState();
    const QString controller =
        pad.connected ? tr("Controller: %1").arg(pad.name) : tr("No controller");
    if (m_controller->text() != controller)
        m_controller->setText(controller);

    MotionService& service = motion();
    const int target = service.motionTargetFigureId();
    m_status->setToolTip(target >= 0 ? tr("Figure %1").arg(target) : QString());
    QString text;
    if (target < 0)
        text = tr("Select a figure on the stage.");
    else if (!service.motionRecordMessage().isEmpty())
        text = service.motionRecordMessage();
    else if (!service.isMotionCameraOn())
        text = tr("Turn the camera on. Follow shows the mapping. Record writes from the playhead.");
    else if (!service.liveMotionPose().hasPose)
        text = service.motionCameraStatusText();
    else if (service.homeSetRecently())
        text = tr("Home set. The figure now moves from where you are standing.");
    else if (service.recordGestureProgress() > 0.0f)
        text = tr("Keep one arm up and one arm out to start recording.");
    else if (service.motionFollowPosition() && service.homeGestureProgress() > 0.0f)
        text = tr("Keep both arms up to set home.");
    else if (service.isMotionFollowOn() && service.motionFollowPosition())
        text = tr("Following. Raise both arms to put the figure back. Raise one arm and hold the "
                  "other out to record.");
    else if (service.isMotionFollowOn())
        text = tr("Following. Raise one arm and hold the other out to start recording.");
    else
        text = tr("Camera is on. Follow shows the mapping without writing keys.");
    if (m_status->text() != text)
        m_status->setText(text);
}

void MotionPanel::refreshCameraControls() {
    MotionService& service = motion();
    const QStringList names = service.motionCameraNames();
    QStringList shown;
    for (int i = 0; i < m_cameraChooser->count(); ++i)
        shown.append(m_cameraChooser->itemText(i));
    if (shown != names) {
        const QSignalBlocker block(m_cameraChooser);
        m_cameraChooser->clear();
        m_cameraChooser->addItems(names);
    }
    {
        const QSignalBlocker block(m_cameraChooser);
        m_cameraChooser->setCurrentIndex(
            names.isEmpty() ? -1
                            : std::clamp(service.motionCameraIndex(), 0, int(names.size()) - 1));
    }
    m_cameraChooser->setEnabled(!names.isEmpty());

    const bool on = service.isMotionCameraOn();
    {
        const QSignalBlocker blockCamera(m_camera);
        const QSignalBlocker blockFollow(m_follow);
        m_camera->setChecked(on);
        m_follow->setChecked(service.isMotionFollowOn());
    }
    setTextIfChanged(m_camera, on ? tr("Camera on") : tr("Camera"));
    m_camera->setToolTip(on ? tr("Turn the camera off.") : tr("Turn the camera on."));
    m_follow->setEnabled(service.motionTargetFigureId() >= 0);
    {
        const QSignalBlocker blockRecord(m_record);
        m_record->setChecked(service.isMotionRecording() || service.isMotionCountdownRunning());
    }
    setTextIfChanged(m_record, service.isMotionRecording() ? tr("Stop")
                               : service.isMotionCountdownRunning()
                                   ? QString::number(service.motionCountdownSeconds())
                                   : tr("Record"));
    m_record->setEnabled(service.motionTargetFigureId() >= 0);
    m_mirror->setChecked(service.isMotionMirrored());
    m_voice->setChecked(service.motionRecordVoice());
    m_voice->setEnabled(!service.isMotionRecording() && !service.isMotionCountdownRunning());
    m_moveFigure->setChecked(service.motionFollowPosition());
    m_strength->setValue(service.motionStrength());
    m_strengthValue->setText(QStringLiteral("%1%").arg(service.motionStrength()));
    m_smoothing->setValue(service.motionSmoothing());
    m_smoothingValue->setText(QStringLiteral("%1%").arg(service.motionSmoothing()));
    showCameraWindowIfWanted();
}

void MotionPanel::refreshMorphList(QComboBox* combo, int segment, const QString& stored,
                                   int facePart) {
    const QSignalBlocker block(combo);
    combo->clear();
    const QStringList names = segment >= 0 ? motion().motionChannelNames(segment) : QStringList();
    combo->setVisible(segment >= 0);
    if (names.isEmpty()) {
        combo->addItem(tr("No morphs"));
        combo->setEnabled(false);
        return;
    }
    combo->setEnabled(true);
    combo->addItems(names);
    if (names.contains(stored)) {
        combo->setCurrentText(stored);
        return;
    }
    combo->setCurrentIndex(0);
    MotionService& service = motion();
    if (facePart == 3)
        service.setMotionBlinkChannel(names.front());
    else if (facePart == 4)
        service.setMotionTurnChannel(names.front());
    else
        service.setMotionNodChannel(names.front());
}

void MotionPanel::refreshFaceRows() {
    MotionService& service = motion();
    const std::optional<MotionBinding> binding = service.selectedMotionBinding();
    const auto choices = service.motionSegmentChoices();
    const auto labelOf = [&choices](int segment) {
        for (const auto& [id, label] : choices)
            if (id == segment && segment >= 0)
                return label;
        return QString();
    };
    const MotionBinding b = binding.value_or(MotionBinding());
    struct Face {
        QToolButton* chip;
        QToolButton* clear;
        QString name;
        int segment;
        int part;
    };
    const Face faces[] = {{m_leftEye.chip, m_leftEye.clear, tr("Left eye"), b.leftEye, 1},
                          {m_rightEye.chip, m_rightEye.clear, tr("Right eye"), b.rightEye, 2},
                          {m_blink.picker.chip, m_blink.picker.clear, tr("Blink"), b.blink, 3},
                          {m_turn.picker.chip, m_turn.picker.clear, tr("Turn"), b.turn, 4},
                          {m_nod.picker.chip, m_nod.picker.clear, tr("Nod"), b.nod, 5},
                          {m_mouthChip, m_mouthClear, tr("Mouth"), b.mouth, 6}};
    for (const Face& face : faces) {
        const QString label = labelOf(face.segment);
        setTextIfChanged(face.chip,
                         label.isEmpty() ? face.name : face.name + QStringLiteral("  ") + label);
        setMotionChipState(face.chip, label.isEmpty(), false,
                           service.motionPickFacePart() == face.part);
        face.clear->setVisible(!label.isEmpty());
    }
    refreshMorphList(m_blink.morph, labelOf(b.blink).isEmpty() ? -1 : b.blink, b.blinkChannel, 3);
    refreshMorphList(m_turn.morph, labelOf(b.turn).isEmpty() ? -1 : b.turn, b.turnChannel, 4);
    refreshMorphList(m_nod.morph, labelOf(b.nod).isEmpty() ? -1 : b.nod, b.nodChannel, 5);

    bool limbMapped = false;
    for (int part = 1; part < 15; ++part)
        limbMapped |= b.partSegment[std::size_t(part)] >= 0;
    m_bodyBlock->setVisible(limbMapped || m_showLimbs);
    m_showLimbsLine->setVisible(!(limbMapped || m_showLimbs));
}

void MotionPanel::refreshPartRows() {
    MotionService& service = motion();
    const std::optional<MotionBinding> binding = service.selectedMotionBinding();
    const bool cameraOn = service.isMotionCameraOn();
    const MotionPose& live = service.liveMotionPose();
    for (int part = 0; part < 15; ++part) {
        const PickerRow& row = m_parts[std::size_t(part)];
        const QString label = service.motionPartLabel(part);
        const bool bound = !label.isEmpty();
        const bool faded = cameraOn && bound && live.partWeights[std::size_t(part)] < 0.5f;
        const QString base = m_partLabels[std::size_t(part)];
        const QString text = bound ? base + QStringLiteral("  ") + label : base;
        const int width = std::max(72, row.chip->width() - 12);
        setTextIfChanged(row.chip, row.chip->fontMetrics().elidedText(text, Qt::ElideRight, width));
        const QString tooltip =
            bound ? m_partTooltips[std::size_t(part)] + QStringLiteral(" — ") + label
                  : m_partTooltips[std::size_t(part)];
        if (row.chip->toolTip() != tooltip)
            row.chip->setToolTip(tooltip);
        setMotionChipState(row.chip, !bound, faded, service.motionPickPart() == part);
        row.clear->setVisible(bound);
        row.input->setVisible(bound);
        if (bound && binding) {
            int input = binding->partPad[std::size_t(part)];
            const int whole = input == 3 || input == 4 ? 1 : (input == 5 || input == 6 ? 2 : input);
            if (whole != input)
                service.setMotionPartPad(part, whole);
            selectData(row.input, whole);
        }
    }
    const MotionBinding b = binding.value_or(MotionBinding());
    const std::pair<const PickerRow*, std::pair<int, int>> faces[] = {
        {&m_leftEye, {b.leftEye, b.leftEyePad}},
        {&m_rightEye, {b.rightEye, b.rightEyePad}},
        {&m_blink.picker, {b.blink, b.blinkPad}},
        {&m_turn.picker, {b.turn, b.turnPad}},
        {&m_nod.picker, {b.nod, b.nodPad}}};
    for (const auto& [row, bound] : faces) {
        row->input->setVisible(bound.first >= 0);
        selectData(row->input, bound.second);
    }
}

void MotionPanel::rebuildSegmentChoices() {
    while (QLayoutItem* item = m_choiceLayout->takeAt(0)) {
        if (QLayout* line = item->layout()) {
            while (QLayoutItem* inner = line->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    MotionService& service = motion();
    const bool armed = service.motionPickPart() >= 0 || service.motionPickFacePart() != 0;
    m_pickHint->setVisible(armed);
    m_choiceBlock->setVisible(armed);
    if (!armed)
        return;
    QHBoxLayout* line = nullptr;
    for (const auto& [segmentId, label] : service.motionSegmentChoices()) {
        if (!line) {
            line = new QHBoxLayout;
            line->setSpacing(4);
            m_choiceLayout->addLayout(line);
        }
        QToolButton* button = makeUtilityButton(m_choiceBlock, label, QString());
        connect(button, &QToolButton::clicked, this,
                [id = segmentId] { motion().assignPickedSegment(id); });
        line->addWidget(button);
        if (line->count() == 2)
            line = nullptr;
    }
    if (line)
        line->addStretch();
}

QDialog* MotionPanel::ensureCameraWindow() {
    if (m_cameraWindow)
        return m_cameraWindow;
    m_cameraWindow = new QDialog(this, Qt::Tool);
    m_cameraWindow->setWindowTitle(tr("Camera"));
    auto* layout = new QVBoxLayout(m_cameraWindow);
    layout->setContentsMargins(8, 8, 8, 8);
    m_cameraImage = new QLabel(m_cameraWindow);
    m_cameraImage->setMinimumSize(320, 180);
    m_cameraImage->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_cameraImage);
    connect(m_cameraWindow, &QDialog::finished, this, [this] {
        m_updating = true;
        m_showCamera->setChecked(false);
        m_updating = false;
    });
    return m_cameraWindow;
}

void MotionPanel::showCameraWindowIfWanted() {
    const bool wanted = m_showCamera->isChecked() && motion().isMotionCameraOn();
    if (wanted)
        ensureCameraWindow()->show();
    else if (m_cameraWindow)
        m_cameraWindow->hide();
}

void MotionPanel::refreshCameraWindow() {
    refreshCameraStatus();
    const bool updating = m_updating;
    m_updating = true;
    refreshPartRows();
    m_updating = updating;
    if (!m_cameraWindow || !m_cameraWindow->isVisible())
        return;
    MotionService& service = motion();
    QImage image = service.lastCameraFrame();
    if (!image.isNull() && service.isMotionMirrored())
        image = image.mirrored(true, false);
    if (image.isNull())
        image = service.trackerPreviewImage();
    if (image.isNull()) {
        m_cameraImage->clear();
        return;
    }
    const double record = service.recordGestureProgress();
    const double home = service.motionFollowPosition() ? service.homeGestureProgress() : 0.0;
    const bool homeSet = service.homeSetRecently();
    if (record > 0.0 || home > 0.0 || homeSet) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = std::max(48.0, std::min(image.width(), image.height()) / 4.0);
        const QRectF gauge((image.width() - side) / 2.0, image.height() * 0.08, side, side);
        painter.setPen(QPen(QColor(255, 255, 255, 90), side / 10.0));
        painter.drawEllipse(gauge);
        const double progress = record > 0.0 ? record : home;
        QPen arc(record > 0.0 ? QColor(235, 64, 52) : QColor(60, 190, 110), side / 10.0);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        painter.drawArc(gauge, 90 * 16, -int(std::max(homeSet ? 1.0 : 0.0, progress) * 360 * 16));
        QFont font = painter.font();
        font.setWeight(QFont::Bold);
        font.setPixelSize(std::max(12, int(side / 4.0)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(gauge.adjusted(-side, 0, side, 0), Qt::AlignCenter,
                         record > 0.0 ? tr("REC") : (homeSet ? tr("Home set") : tr("Home")));
    }
    const int width = std::max(320, m_cameraImage->width());
    const int height = std::max(1, width * image.height() / std::max(1, image.width()));
    m_cameraImage->setPixmap(QPixmap::fromImage(
        image.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void MotionPanel::showPage(int page) {
    page = std::clamp(page, 0, 1);
    {
        const QSignalBlocker blockCamera(m_cameraPageButton);
        const QSignalBlocker blockLibrary(m_libraryPageButton);
        m_cameraPageButton->setChecked(page == 0);
        m_libraryPageButton->setChecked(page == 1);
    }
    m_pages->setCurrentIndex(page);
}

int MotionPanel::currentPage() const {
    return m_pages->currentIndex();
}

void MotionPanel::setLibraryPage(QWidget* page) {
    QLayout* layout = m_libraryHost->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (page)
        layout->addWidget(page);
}

void MotionPanel::captureAction() {
    reportUnavailableCommand(*Hub::instance(), tr("Capture Action"));
}

void MotionPanel::closeEvent(QCloseEvent* event) {
    if (isApplicationQuitting()) {
        event->accept();
        return;
    }
    event->ignore();
    emit closeRequested();
}
