/*
 * Checks the motion panel's Camera page, its page selector and its take options by working the
 * widgets and comparing them with the motion service behind them. Hardware is replaced: the
 * fixture's webcam lists its own devices, and a factory hands the service fake microphones. Status
 * texts are compared word for word, so rewording a message in the program means changing it here
 * too. Settings go both ways, from widget to service and from service to widget, and the service
 * outlives the panel, so the microphone test clears what it installed.
 */
#include "FakeAudioInput.h"
#include "MotionPanelFixture.h"
#include "audio/AudioInput.h"
#include "motion/MotionLibraryPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMediaDevices>

// No landmark runtime lies beside this program: turning the camera on
// reaches the tracker, which says what is missing.
TEST_F(MotionPanelTest, WithoutTheLandmarkRuntimeTheCameraPageSaysWhatToInstall) {
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(statusReads(panel, "Turn the camera on. Follow shows the mapping. Record writes "
                                   "from the playhead."));
    QToolButton* camera = button(panel, "Camera");
    ASSERT_TRUE(camera);
    QTest::mouseClick(camera, Qt::LeftButton);
    EXPECT_EQ(camera->text(), "Camera on");
    // The message does not have to be there right after the click, so the status is polled for up
    // to five seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return statusReads(panel, "Put libmediapipe next to the app, with "
                                      "pose_landmarker_lite.task and face_landmarker.task.");
        },
        5000));
    // The same button switches the camera off again, and the service's own text is read to confirm
    // it.
    QTest::mouseClick(camera, Qt::LeftButton);
    EXPECT_EQ(Hub::instance()->motion().motionCameraStatusText(), "Camera is off.");
}

// Without a webcam either, turning the camera on says at once what both lack.
TEST_F(MotionPanelTest, WithoutAWebcamTheCameraPageSaysThatAndWhatTrackingNeeds) {
    // Emptied before the click, because the devices are looked at when the camera is turned on.
    webcam->devices.clear();
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    QToolButton* camera = button(panel, "Camera");
    ASSERT_TRUE(camera);
    QTest::mouseClick(camera, Qt::LeftButton);
    // Read without waiting: this message has to be there as soon as the click returns.
    EXPECT_TRUE(statusReads(panel, "No camera found. Put libmediapipe next to the app, with "
                                   "pose_landmarker_lite.task and face_landmarker.task."));
    QTest::mouseClick(camera, Qt::LeftButton);
}

// The microphone list keeps each input's id: two inputs of one description
// stay apart, and the list follows inputs plugged in and out.
TEST_F(MotionPanelTest, TheMicrophoneListKeepsDeviceIdsAndFollowsTheSystem) {
    // Device `i` has the description `attached[i]` and the id `ids[i]`, so both lists must keep
    // the same length and order.
    QStringList attached = {QStringLiteral("USB Audio"), QStringLiteral("USB Audio")};
    QList<QByteArray> ids = {"usb-1", "usb-2"};
    MotionService& service = Hub::instance()->motion();
    // The factory captures the two local lists by reference, so each input it makes reports their
    // present content. It has to be removed before this function returns.
    service.setVoiceInputFactory([&] {
        auto input = std::make_unique<FakeAudioInput>();
        input->devices = attached;
        input->ids = ids;
        return input;
    });
    // An empty id means that no particular microphone is chosen, so the list starts on its first
    // row whatever was set earlier.
    service.setMotionVoiceDevice({});
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    QComboBox* microphones = nullptr;
    for (QComboBox* combo : panel->findChildren<QComboBox*>())
        if (combo->toolTip() == QStringLiteral("Microphone used when Record voice is on."))
            microphones = combo;
    ASSERT_TRUE(microphones);
    // Collects the ids stored behind the rows, since the visible texts of the two inputs are the
    // same.
    const auto listed = [&] {
        QList<QByteArray> data;
        for (int i = 0; i < microphones->count(); ++i)
            data.append(microphones->itemData(i).toByteArray());
        return data;
    };
    EXPECT_EQ(listed(), (QList<QByteArray>{"", "usb-1", "usb-2"}));
    // Row 0 carries the empty id, so row 2 is the second device. Going by its text would find row
    // 1.
    microphones->setCurrentIndex(2);
    EXPECT_EQ(service.motionVoiceDevice(), QByteArray("usb-2")) << "the second of the two";

    // `shown` is the row expected after each change: with "usb-2" gone the list falls back to row
    // 0, and once it returns under another description it is row 2 again.
    const struct {
        QStringList attached;
        QList<QByteArray> ids;
        int shown;
    } changes[] = {
        {{QStringLiteral("USB Audio")}, {"usb-1"}, 0}, // unplugged
        {{QStringLiteral("USB Audio"), QStringLiteral("Headset")}, {"usb-1", "usb-2"}, 2}, // back
    };
    for (const auto& change : changes) {
        // Both lists are changed before the signal, because the refill asks the factory for the
        // devices.
        attached = change.attached;
        ids = change.ids;
        emit systemMediaDevices()->audioInputsChanged();
        // One row more than there are devices, for the row with the empty id: 2 rows, then 3.
        EXPECT_EQ(microphones->count(), change.attached.size() + 1);
        EXPECT_EQ(microphones->currentIndex(), change.shown)
            << change.attached.join(", ").toStdString();
    }
    EXPECT_EQ(microphones->currentText(), QStringLiteral("Headset")) << "found by its id";
    // The id also survived the round in which its device was unplugged and row 0 was shown.
    EXPECT_EQ(service.motionVoiceDevice(), QByteArray("usb-2")) << "a list refill chooses nothing";
    // Drops the references to this function's locals and the chosen id before later tests use the
    // service.
    service.setVoiceInputFactory({});
    service.setMotionVoiceDevice({});
}

// The selector switches between the Camera page and the Library page.
TEST_F(MotionPanelTest, ThePageSelectorSwitchesBetweenCameraAndLibrary) {
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    // The page exists from the start and is only hidden, so it can be found before the Library
    // button is clicked.
    QWidget* content = panel->findChild<MotionLibraryPage*>();
    ASSERT_TRUE(content);
    QToolButton* camera = pageButton(panel, 0);
    QToolButton* library = pageButton(panel, 1);
    ASSERT_TRUE(camera && library);
    EXPECT_TRUE(camera->isChecked());
    EXPECT_FALSE(content->isVisible());

    QTest::mouseClick(library, Qt::LeftButton);
    EXPECT_EQ(panel->currentPage(), 1);
    EXPECT_TRUE(library->isChecked());
    EXPECT_FALSE(camera->isChecked());
    EXPECT_TRUE(content->isVisible());
    // Null here, as the Camera page's buttons are not on offer while the Library page is shown.
    EXPECT_FALSE(button(panel, "Follow"));

    // A second click on the shown page keeps it checked.
    QTest::mouseClick(library, Qt::LeftButton);
    EXPECT_TRUE(library->isChecked());
    QTest::mouseClick(camera, Qt::LeftButton);
    EXPECT_EQ(panel->currentPage(), 0);
    EXPECT_TRUE(button(panel, "Follow"));
}

// The take options: the stop frame is typed 1-based and anything not above
// 0 clears it; the record button offers buttons and triggers, never sticks.
TEST_F(MotionPanelTest, TheTakeOptionsStoreWhatIsTypedAndChosen) {
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    MotionService& service = Hub::instance()->motion();
    QLineEdit* stop = nullptr;
    for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
        if (edit->toolTip().startsWith(QLatin1String("Last frame to record.")))
            stop = edit;
    ASSERT_TRUE(stop);
    // 0 stands for no stop frame and is shown as an empty field. " 24 " is stored as 24 and loses
    // its blanks, while "-3" and "ab" both end as 0.
    const struct {
        const char* typed;
        int stored;
        const char* shown;
    } cases[] = {{" 24 ", 24, "24"}, {"0", 0, ""}, {"-3", 0, ""}, {"ab", 0, ""}, {"", 0, ""}};
    for (const auto& c : cases) {
        stop->setText(QString::fromLatin1(c.typed));
        // `setText` does not emit `editingFinished`, so the signal that makes the panel store the
        // value is sent by hand.
        emit stop->editingFinished();
        EXPECT_EQ(service.motionStopFrame(), c.stored) << c.typed;
        EXPECT_EQ(stop->text().trimmed(), QString::fromLatin1(c.shown)) << c.typed;
    }

    QComboBox* recordButton = nullptr;
    for (QComboBox* combo : panel->findChildren<QComboBox*>())
        if (combo->toolTip() == QLatin1String("Controller button that starts or stops a take."))
            recordButton = combo;
    ASSERT_TRUE(recordButton);
    // `findData` returns -1 for a value that no row carries, so the values 1 to 6 must be missing
    // from the list.
    for (int stick = 1; stick <= 6; ++stick)
        EXPECT_EQ(recordButton->findData(stick), -1) << stick;
    // Chosen by its data and not by a row number, as rows and values differ once the sticks are
    // left out.
    recordButton->setCurrentIndex(recordButton->findData(7));
    EXPECT_EQ(service.motionRecordButton(), 7);
    // The other direction: a change made on the service has to move the list. It also leaves no
    // button set.
    service.setMotionRecordButton(0);
    EXPECT_EQ(recordButton->currentData().toInt(), 0);
}
