/*
 * Drives AudioLibrary through its lists, buttons and prompts on two temporary roots, then checks
 * files, rows and messages. The fixture answers each prompt from a field, so a test sets nextName,
 * chosen or chosenOne before it triggers the action. Messages gather in told and sounds handed on
 * in used, and both keep growing until cleared. open() builds a new library from what the folders
 * hold, so files meant to be scanned must be written first.
 */
#include "library/AudioLibrary.h"
#include "ExternalTools.h"
#include "FakeAudioInput.h"
#include "TestEnvironment.h"
#include "audio/AudioInput.h"
#include "audio/AudioRecordingPopup.h"
#include "audio/MediaPlayerBackend.h"
#include "core/Director.h"
#include "devices/AudioDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AudioLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance();
        // Neither root is created here; wav() makes folders as it needs them, so a test that
        // writes nothing opens the library on missing folders.
        included = folder.filePath(QStringLiteral("Sounds"));
        user = folder.filePath(QStringLiteral("Documents/Vexlora/Audio"));
    }
    QString wav(const QString& root, const QString& relative, int samples = 4410) {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Mono at 16 bits takes two bytes a sample, so the default 4410 samples last a tenth of a
        // second.
        EXPECT_TRUE(writeWavFile(path, QByteArray(2 * samples, '\2'), 44100, 1, 16));
        return path;
    }
    AudioLibrary& open() {
        // A second call replaces the earlier library, so item pointers taken before it must not be
        // used afterwards.
        library = std::make_unique<AudioLibrary>(
            [this]() -> std::unique_ptr<AudioInput> {
                // The fake gets the address of the sink field, through which the recorder test
                // later feeds in samples.
                auto input = std::make_unique<FakeAudioInput>(&sink);
                input->devices = {QStringLiteral("Desk")};
                return input;
            },
            nullptr, user, included);
        // The runners are, in order, the name prompt, the yes/no question, the message and the
        // choice of several files. The question is answered yes throughout this fixture.
        library->setRunners(
            {[this](const QString&) { return nextName; }, [](const QString&) { return true; },
             [this](const QString& text, const QString&) { told << text; },
             [this](const QString&, const QString&, const QString&) { return chosen; }});
        library->setFileRunner(
            [this](const QString&, const QString&, const QString&) { return chosenOne; });
        QObject::connect(library.get(), &AudioLibrary::useSound,
                         [this](const QString& path) { used << path; });
        return *library;
    }
    QStringList shownNames() const {
        QStringList names;
        for (const CategoryItem* item : library->shownItems())
            names << item->name();
        return names;
    }

    // Declared before library and so destroyed after it: the folders go only once no library uses
    // them.
    QTemporaryDir folder;
    QString included;
    QString user;
    std::unique_ptr<AudioLibrary> library;
    // Null until a recording supplies it, which the recorder test checks before writing.
    QIODevice* sink = nullptr;
    QString nextName;
    QStringList told;
    QStringList chosen;
    QString chosenOne;
    QStringList used;
};

TEST_F(AudioLibraryTest, ScanListsWavFilesOfAnyCaseAndThumbsIsAnOrdinaryCategory) {
    open();
    // These two entries are there even when neither root exists.
    EXPECT_EQ(library->categoryTexts(), (QStringList{"All", "Uncategorized"}));
    EXPECT_TRUE(shownNames().isEmpty()) << "no roots, no rows";

    wav(user, QStringLiteral("c.wav"));
    wav(user, QStringLiteral("A.WAV"));
    // A row's name ends at the first dot, so this file is listed as b.
    wav(user, QStringLiteral("b.x.wav"));
    wav(user, QStringLiteral("thumbs/click.wav"));
    wav(included, QStringLiteral("Birds/tweet.wav"));
    // Creates an empty file that the scan has to pass over because of its suffix.
    QFile(user + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
    open();
    // Categories sort with capitals first, which puts thumbs after Uncategorized.
    EXPECT_EQ(library->categoryTexts(), (QStringList{"All", "Birds", "Uncategorized", "thumbs"}));
    EXPECT_EQ(shownNames(), (QStringList{"A", "b", "c", "click", "tweet"}));
    for (QListWidgetItem* entry :
         library->categoryList()->findItems(QStringLiteral("thumbs"), Qt::MatchExactly))
        library->listItemClicked(entry);
    EXPECT_EQ(shownNames(), QStringList{"click"});
    EXPECT_EQ(library->categoryList()->currentItem()->text(), QStringLiteral("thumbs"));

    // Renaming keeps the last suffix only.
    CategoryItem* b = nullptr;
    for (CategoryItem* item : library->items())
        if (item->name() == QLatin1String("b"))
            b = item;
    nextName = QStringLiteral("bee");
    library->renameItem(b);
    EXPECT_EQ(b->path(), user + QStringLiteral("/bee.wav"));
    // Uncategorized already is "All": nothing moves, nothing is renamed.
    library->moveItem(b->path(), QStringLiteral("All"));
    EXPECT_EQ(b->path(), user + QStringLiteral("/bee.wav"));
    // A move shows the target category.
    nextName = QStringLiteral("Keep");
    library->newCategory();
    // No thumbs folder may appear inside a new category, since for sounds that name is a category
    // like others.
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/Keep/thumbs")));
    library->moveItem(b->path(), QStringLiteral("Keep"));
    EXPECT_EQ(library->currentCategory(), QStringLiteral("Keep"));
    EXPECT_EQ(shownNames(), QStringList{"bee"});

    // The use button hands the sound on and closes the library.
    library->show();
    static_cast<AudioItem*>(b)->useButton()->click();
    // The path handed on is the current one, after b.x.wav became bee.wav and moved to Keep.
    EXPECT_EQ(used, QStringList{user + QStringLiteral("/Keep/bee.wav")});
    EXPECT_FALSE(library->isVisible());
}

TEST_F(AudioLibraryTest, ImportCopiesWavBytesAndConvertsMp3UnderFreeNames) {
    const QString desk = folder.filePath(QStringLiteral("desk"));
    const QString hum = wav(desk, QStringLiteral("hum.wav"));
    const QString song = desk + QStringLiteral("/song.MP3");
    ASSERT_TRUE(makeTone(song, 44100, 1, 0.3));
    wav(user, QStringLiteral("kept.wav"));
    open();

    // hum is copied, kept.wav already lies in the library and is passed over without a message,
    // and song is converted. The second hum then meets the copy made by the first, which gives the
    // one message.
    chosen = {hum, user + QStringLiteral("/kept.wav"), song, hum};
    library->importButtonPressed();
    EXPECT_EQ(told, QStringList{"The destination folder already has a file called hum.wav."});
    EXPECT_EQ(shownNames(), (QStringList{"hum", "kept", "song"}));
    QFile copied(user + QStringLiteral("/hum.wav"));
    QFile original(hum);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), original.readAll()) << "copied unchanged";
    EXPECT_TRUE(isNonEmptyWav(user + QStringLiteral("/song.wav")));

    // A real song.wav makes the MP3 clash; Load converts beside it instead.
    told.clear();
    EXPECT_FALSE(library->importSound(song, QStringLiteral("Uncategorized"), false));
    // For a sound to be converted the message gives the name without a suffix.
    EXPECT_EQ(told, QStringList{"The destination folder already has a file called song."});
    chosenOne = song;
    library->importOnceButtonPressed();
    // song.wav is taken, so the conversion goes to the next numbered name and that path is handed
    // on.
    EXPECT_EQ(used, QStringList{user + QStringLiteral("/song_1.wav")});
    EXPECT_EQ(library->items().size(), 3u) << "Load adds no row";

    // A header-only leftover is replaced by the conversion.
    ASSERT_TRUE(QFile::remove(user + QStringLiteral("/song.wav")));
    // With no sample data the file is only a header, so it does not count as a sound that blocks
    // the name.
    ASSERT_TRUE(writeWavFile(user + QStringLiteral("/song.wav"), QByteArray(), 44100, 1, 16));
    told.clear();
    EXPECT_TRUE(library->importSound(song, QStringLiteral("Uncategorized"), false));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(isNonEmptyWav(user + QStringLiteral("/song.wav")));
}

TEST_F(AudioLibraryTest, ASavedRecordingIsListedUnderRecordingsAndUsedAtOnce) {
    open();
    library->show();
    // The runner receives the popup and presses its buttons itself. A failing ASSERT leaves only
    // this lambda; the test then goes on to the check of used below.
    library->setRecorderRunner([this](AudioRecordingPopup& recorder) {
        recorder.recordButton->click();
        ASSERT_NE(sink, nullptr);
        sink->write(QByteArray(8820, '\1'));
        recorder.saveButton->click();
    });
    library->recordButton()->click();
    // Must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(QFileInfo(used.front()).absolutePath(), user + QStringLiteral("/Recordings"));
    EXPECT_TRUE(library->categoryTexts().contains(QStringLiteral("Recordings")));
    EXPECT_EQ(library->currentCategory(), QStringLiteral("Recordings"));
    ASSERT_EQ(library->items().size(), 1u);
    EXPECT_EQ(library->items().front()->category, QStringLiteral("Recordings"));
    EXPECT_FALSE(library->isVisible()) << "the library closes";
}

} // namespace

namespace {

TEST_F(AudioLibraryTest, OnePreviewPlaysAtATimeAndAMissingPlayerIsSaid) {
    wav(user, QStringLiteral("one.wav"));
    wav(user, QStringLiteral("two.wav"));
    open();
    library->show();
    // Rows come sorted by name, so index 0 is one and index 1 is two.
    auto* one = static_cast<AudioItem*>(library->shownItems().at(0));
    auto* two = static_cast<AudioItem*>(library->shownItems().at(1));
    // The picture is only saved for looking at; nothing here depends on it.
    library->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("audio-library.png")));

    one->playButton()->click();
    // Without a media player the click has to give one message and leave the play button showing,
    // and the rest of the test cannot apply.
    if (!mediaPlayerAvailable()) {
        EXPECT_EQ(told.size(), 1);
        EXPECT_FALSE(one->playButton()->isHidden()) << "nothing plays";
        return;
    }
    EXPECT_TRUE(one->playButton()->isHidden());
    two->playButton()->click();
    // The first row may get its play button back only after events are handled, so this waits
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !one->playButton()->isHidden(); }));
    EXPECT_TRUE(two->playButton()->isHidden());
    EXPECT_FALSE(two->stopButton()->isHidden());
    two->stopButton()->click();
    EXPECT_FALSE(two->playButton()->isHidden());
    EXPECT_TRUE(two->stopButton()->isHidden());
}

} // namespace
