/*
 * Checks the binary file of captured actions and the motion library that loads, saves, replaces
 * and removes them. The file tests turn records into bytes and read them back, whole, cut short or
 * with impossible counts. The library tests share one singleton and the one file at
 * capturedActionsPath(), so the fixture deletes the file and resets the library around each test.
 * Within a test, reset() followed by isAvailable() plays the part of a program restart and loads
 * the file again.
 */
#include "FileSizeLimit.h"
#include "FuzzCorpus.h"

#include "motion/ActionStore.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Frames are 1/30 s apart and the travel is spread evenly over them. clipOf(3, 0.5f) has times 0,
// 1/30 and 2/30, rootZ 0, 0.25 and 0.5, and a duration of 2/30. At least one frame is expected, as
// zero would make the duration negative.
MotionClip clipOf(int frames, float travel = 0.0f) {
    MotionClip clip;
    clip.duration = float(frames - 1) / 30.0f;
    for (int index = 0; index < frames; ++index) {
        PoseFrame frame{};
        frame.time = float(index) / 30.0f;
        // The lower bound of 1 keeps a clip of one frame from dividing by zero.
        frame.rootZ = travel * float(index) / float(std::max(frames - 1, 1));
        frame.rootY = 0.01f * float(index);
        frame.travelZ = travel;
        for (int view = 0; view < 5; ++view) {
            // Only even parts are marked valid, so the round trip can tell whether the flags are
            // kept for each part separately.
            for (int part = 0; part < 15; part += 2) {
                frame.angles[view][part] = 0.1f * float(part + view) - 0.5f;
                frame.angleValid[view][part] = true;
            }
            frame.lowerBackValid[view] = view % 2 == 0;
            frame.lowerBackAngle[view] = -1.25f;
        }
        clip.frames.push_back(frame);
    }
    return clip;
}

std::vector<CapturedAction> sampleRecords() {
    // The two records differ in looping, travel and frame count. The second name holds a letter of
    // two UTF-8 bytes, so its length in bytes is not its length in characters.
    return {{"mine/wave", "Wave", "Mine", true, clipOf(3, 0.5f)},
            {"ship/bow", QString::fromUtf8("Verbeugung \xc3\xa4"), "Idle", false, clipOf(2)}};
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns only from this helper; the calling test goes on. On success the file
    // is closed when the function ends, so the caller can read it at once.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The header and one record's strings by hand, for the hostile cases.
QByteArray header(qint32 tag, qint32 version, quint32 count) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise. With the low byte first, the tag
    // 0x4D414354 becomes the bytes 54 43 41 4D, which read as TCAM.
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << tag << version << count;
    return bytes;
}

class ActionStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The file is deleted before the reset, so the next load cannot pick up actions of an
        // earlier test or run.
        QFile::remove(capturedActionsPath());
        MotionLibrary::instance().reset();
    }
    // This runs even when an ASSERT ended the test early, so no captured action is left for tests
    // elsewhere in the same process.
    void TearDown() override {
        QFile::remove(capturedActionsPath());
        MotionLibrary::instance().reset();
    }
    static MotionLibrary& library() { return MotionLibrary::instance(); }
    // The ids keep the library's order, so comparing the lists checks the order of the actions
    // too.
    static QStringList capturedIds() {
        QStringList ids;
        for (const ActionEntry& entry : library().capturedEntries())
            ids << entry.id;
        return ids;
    }
};

} // namespace

TEST_F(ActionStore, TheFileRoundTripsByteForByte) {
    const std::vector<CapturedAction> records = sampleRecords();
    // A string is stored as a 4-byte length and its UTF-8 bytes, so "mine/wave" takes 13. The
    // first record has 42 bytes before its frames and 3 * 713 = 2139 for them.
    const QByteArray bytes = actionFileBytes(records);
    EXPECT_EQ(bytes.left(4), QByteArray("TCAM"));
    // Header, then per action its strings, flags and 713 bytes a frame.
    EXPECT_EQ(bytes.size(),
              12 + (4 + 9 + 4 + 4 + 4 + 4 + 1 + 8 + 4 + 3 * 713) +
                  (4 + 8 + 4 + records[1].name.toUtf8().size() + 4 + 4 + 1 + 8 + 4 + 2 * 713));
    // The process id in the name keeps test runs at the same time from using one file.
    const QString path =
        QDir::temp().filePath(QStringLiteral("round-%1.mact").arg(qApp->applicationPid()));
    ASSERT_TRUE(writeActionFile(path, records));
    EXPECT_EQ(fileBytes(path), bytes);
    std::vector<CapturedAction> read;
    QString error;
    ASSERT_TRUE(readActionFile(path, read, &error)) << error.toStdString();
    // The file goes before the checks, so a failed one leaves nothing behind. The last part of the
    // test also relies on this path being missing.
    QFile::remove(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].name, records[1].name);
    // clipOf leaves the clip unnamed; reading gives it the id of its record.
    EXPECT_EQ(read[0].clip.name, "mine/wave");
    EXPECT_TRUE(read[0].loops);
    EXPECT_EQ(read[0].clip.frames[2].angleValid[3][4], true);
    EXPECT_EQ(read[0].clip.frames[2].angleValid[3][5], false);
    // Writing the records again covers all stored fields without comparing them one by one.
    EXPECT_EQ(actionFileBytes(read), bytes);

    std::vector<CapturedAction> none;
    EXPECT_TRUE(readActionFile(path, none)) << "a missing file is an empty set";
    EXPECT_TRUE(none.empty());
}

TEST_F(ActionStore, HostileFilesAreRefusedKeepingWhatCameBefore) {
    const QByteArray good = actionFileBytes(sampleRecords());
    // Only the length is used: a file with the first record alone is as long as the header plus
    // that record in the larger file.
    const QByteArray firstRecordEnd = actionFileBytes({sampleRecords()[0]});
    QByteArray longString = header(0x4D414354, 1, 1);
    // Low byte first this is 0x00100001 = 1048577, one byte over 1 MiB. No text follows, so the
    // length itself has to be enough for the refusal.
    longString += QByteArray::fromHex("01001000"); // 0x100001 bytes
    // The cut keeps 50 bytes: the 12-byte header and the first record up to, but not including,
    // its 4-byte frame count.
    QByteArray tooManyFrames = good.left(12 + 4 + 9 + 4 + 4 + 4 + 4 + 1 + 8);
    {
        // Append mode keeps those 50 bytes and puts the new count behind them.
        QDataStream stream(&tooManyFrames, QIODevice::Append);
        stream.setByteOrder(QDataStream::LittleEndian);
        stream << quint32(200001);
    }
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"wrong tag", header(0x4D414355, 1, 0)},
        {"version 2", header(0x4D414354, 2, 0)},
        {"10001 actions", header(0x4D414354, 1, 10001)},
        {"negative count", header(0x4D414354, 1, 0xFFFFFFFF)},
        {"a string over 1 MiB", longString},
        {"200001 frames", tooManyFrames},
        {"empty file", QByteArray()},
    };
    // All causes give the same message, and none of them leaves a partly read record in the list.
    for (const auto& [name, bytes] : cases) {
        std::vector<CapturedAction> read;
        QString error;
        EXPECT_FALSE(readActionBytes(bytes, read, &error)) << name;
        EXPECT_EQ(error, "The captured actions could not be read.") << name;
        EXPECT_TRUE(read.empty()) << name;
    }
    // Cut anywhere: refused; a cut in the second record keeps the first.
    for (qsizetype size = 0; size < good.size(); ++size) {
        std::vector<CapturedAction> read;
        ASSERT_FALSE(readActionBytes(good.left(size), read)) << size;
        // The first record ends at byte 12 + 42 + 2139 = 2193. A cut at 2192 gives no record and
        // one at 2193 gives one, while the call reports failure both times.
        ASSERT_EQ(read.size(), size >= firstRecordEnd.size() ? 1u : 0u) << size;
    }
    // A header of zero actions is a valid, empty set.
    std::vector<CapturedAction> read;
    EXPECT_TRUE(readActionBytes(header(0x4D414354, 1, 0), read));

    // A hostile user file loads nothing and stays as it was.
    writeBytes(capturedActionsPath(), longString);
    // An unreadable user file does not make the library unavailable; it only leaves the captured
    // list empty.
    ASSERT_TRUE(library().isAvailable()) << library().errorText().toStdString();
    EXPECT_TRUE(capturedIds().isEmpty());
    EXPECT_EQ(fileBytes(capturedActionsPath()), longString);
}

// Letters become lower case, and runs of other characters at either end give no dash. A name with
// nothing left falls back to "action".
TEST(ActionSlug, LettersAndDigitsStayOtherRunsBecomeOneDash) {
    for (const auto& [name, slug] :
         {std::pair{"Big Jump!", "big-jump"}, std::pair{"!!!", "action"}, std::pair{"", "action"},
          std::pair{"  Walk  2 -- fast ", "walk-2-fast"}, std::pair{"ABC", "abc"}})
        EXPECT_EQ(actionSlug(QString::fromUtf8(name)), QString::fromUtf8(slug)) << name;
}

TEST_F(ActionStore, SavingMakesUniqueIdsAndLoadsBackIntoTheLibrary) {
    ASSERT_TRUE(library().isAvailable()) << library().errorText().toStdString();
    // Captured actions are listed after the built-in ones, so this count is also the index of the
    // first captured row.
    const int builtIn = int(library().actionEntries().size());
    QString error;
    EXPECT_FALSE(library().saveCapturedAction(clipOf(3), "  ", "", false, false, {}, &error));
    EXPECT_EQ(error, "Name the action before saving it.");
    // A clip without frames is refused with the same message as a blank name.
    EXPECT_FALSE(library().saveCapturedAction(MotionClip(), "Name", "", false, false, {}, &error));
    EXPECT_EQ(error, "Name the action before saving it.");
    // The fifth argument asks to ship the action, which this build refuses. The id list below
    // shows that none of the refused calls added anything.
    EXPECT_FALSE(library().saveCapturedAction(clipOf(3), "Bow", "Idle", false, true, {}, &error));
    EXPECT_EQ(error, "Ship from a development build of the app.");

    ASSERT_TRUE(library().saveCapturedAction(clipOf(3, 0.4f), " Big Jump! ", "", true, false, {}));
    ASSERT_TRUE(library().saveCapturedAction(clipOf(4), "Big Jump!", "", false, false, {}));
    ASSERT_TRUE(library().saveCapturedAction(clipOf(2), "!!!", "", false, false, {}));
    // Both jump names are trimmed and give the same slug, so the second gets "-2". A name of signs
    // only becomes "action".
    EXPECT_EQ(capturedIds(), QStringList({"mine/big-jump", "mine/big-jump-2", "mine/action"}));
    const std::vector<ActionInfo> rows = library().actionEntries();
    ASSERT_EQ(int(rows.size()), builtIn + 3);
    EXPECT_EQ(rows[std::size_t(builtIn)].name, "Big Jump!");
    EXPECT_EQ(rows[std::size_t(builtIn)].group, "Mine");
    EXPECT_TRUE(rows[std::size_t(builtIn)].mine && rows[std::size_t(builtIn)].loops);
    // The in-place copy keeps the height and drops the travel.
    const MotionClip* inPlace = findMotionClip(library().inPlaceClips(), "mine/big-jump");
    const MotionClip* stored = findMotionClip(library().rootMotionClips(), "mine/big-jump");
    ASSERT_TRUE(inPlace && stored);
    EXPECT_EQ(inPlace->frames.back().rootZ, 0.0f);
    EXPECT_EQ(inPlace->frames.back().travelZ, 0.0f);
    // The last of three frames has the height 0.01 * 2.
    EXPECT_FLOAT_EQ(inPlace->frames.back().rootY, 0.02f);
    EXPECT_FLOAT_EQ(stored->frames.back().rootZ, 0.4f);

    // The next start reads them back in order.
    library().reset();
    ASSERT_TRUE(library().isAvailable());
    EXPECT_EQ(capturedIds(), QStringList({"mine/big-jump", "mine/big-jump-2", "mine/action"}));
    const MotionClip* reread = findMotionClip(library().rootMotionClips(), "mine/big-jump");
    ASSERT_TRUE(reread);
    // The action was saved as looping, yet the clip is not marked seamless: looping belongs to the
    // entry, not to the clip.
    EXPECT_FALSE(reread->seamless);
    EXPECT_FALSE(reread->frames.front().has3D);

    // Replacing keeps the id and moves the action to the end.
    ASSERT_TRUE(library().saveCapturedAction(clipOf(5), "Jump", "", false, false, "mine/big-jump"));
    EXPECT_EQ(capturedIds(), QStringList({"mine/big-jump-2", "mine/action", "mine/big-jump"}));
    EXPECT_EQ(findMotionClip(library().rootMotionClips(), "mine/big-jump")->frames.size(), 5u);

    EXPECT_FALSE(library().removeCapturedAction("Walk_Loop", &error));
    EXPECT_EQ(error, "That action is not a captured one.");
    ASSERT_TRUE(library().removeCapturedAction("mine/action"));
    // Loading again shows that the removal reached the file and not just the list in memory.
    library().reset();
    ASSERT_TRUE(library().isAvailable());
    EXPECT_EQ(capturedIds(), QStringList({"mine/big-jump-2", "mine/big-jump"}));
}

TEST_F(ActionStore, AFailedReplaceKeepsTheOldActionInTheFileAndTheList) {
    ASSERT_TRUE(library().isAvailable());
    ASSERT_TRUE(library().saveCapturedAction(clipOf(3), "Wave", "", false, false, {}));
    ASSERT_TRUE(library().saveCapturedAction(clipOf(2), "Nod", "", false, false, {}));
    const QByteArray before = fileBytes(capturedActionsPath());
    QString error;
    {
        // The disk fills up: the new file cannot be written.
        const FileSizeLimit full(qint64(before.size()));
        // Sixty frames need 60 * 713 = 42780 bytes, far more than the five stored frames take, so
        // the limit is hit for certain. It ends with the block, before the checks.
        EXPECT_FALSE(library().saveCapturedAction(clipOf(60), "Wave", "", false, false, "mine/wave",
                                                  &error));
    }
    EXPECT_EQ(error, "The captured actions could not be saved.");
    // The old bytes have to be complete, neither cut short nor partly overwritten.
    EXPECT_EQ(fileBytes(capturedActionsPath()), before);
    EXPECT_EQ(capturedIds(), QStringList({"mine/wave", "mine/nod"}));
    ASSERT_TRUE(findMotionClip(library().rootMotionClips(), "mine/wave"));
    // The clip with travel and its in-place copy both have to be the old one of three frames, or
    // the two lists would disagree.
    EXPECT_EQ(findMotionClip(library().rootMotionClips(), "mine/wave")->frames.size(), 3u);
    EXPECT_EQ(findMotionClip(library().inPlaceClips(), "mine/wave")->frames.size(), 3u);
    {
        const FileSizeLimit full(qint64(before.size()));
        EXPECT_FALSE(library().saveCapturedAction(clipOf(60), "Jump", "", false, false, {}));
    }
    EXPECT_EQ(capturedIds(), QStringList({"mine/wave", "mine/nod"})) << "a new one is dropped";
}

TEST_F(ActionStore, RecordsGetTheirSetsPrefixAndTheFirstOfAnIdWins) {
    std::vector<CapturedAction> records{
        {"wave", "Wave", "Fight", false, clipOf(2)},     {"ship/wave", "", "", false, clipOf(2)},
        {"mine/wave", "Again", "", false, clipOf(3)},    {"", "No id", "", false, clipOf(2)},
        {"empty", "No frames", "", false, MotionClip()},
    };
    ASSERT_TRUE(writeActionFile(capturedActionsPath(), records));
    ASSERT_TRUE(library().isAvailable());
    // "wave" gains the prefix and "ship/wave" gains it in front of its own. The third record
    // already has the id of the first and is dropped, as are the ones without an id or frames.
    EXPECT_EQ(capturedIds(), QStringList({"mine/wave", "mine/ship/wave"}));
    const std::vector<ActionEntry>& entries = library().capturedEntries();
    EXPECT_EQ(entries[0].group, "Mine") << "the user's set always shows Mine";
    EXPECT_EQ(entries[1].name, "mine/ship/wave") << "no name shows the id";
    // Two frames identify the first record; the later one with the same id has three.
    EXPECT_EQ(findMotionClip(library().rootMotionClips(), "mine/wave")->frames.size(), 2u);
    // An id that starts with "ship/" in the user's file does not count as shipped.
    EXPECT_TRUE(library().shippedActionIds().isEmpty());
}

TEST(ActionFile, KeptFuzzInputsAndTheShippedSetReadCleanly) {
    const auto corpus = fuzzCorpus("captured_actions");
    // With an empty corpus the loop below would pass without testing anything.
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        std::vector<CapturedAction> records;
        QString error;
        // Both results are allowed. Records read before a refusal are kept and have to hold frames
        // as well.
        if (!readActionBytes(bytes, records, &error)) {
            EXPECT_EQ(error, "The captured actions could not be read.") << name.toStdString();
        }
        for (const CapturedAction& record : records)
            EXPECT_FALSE(record.clip.frames.empty()) << name.toStdString();
    }
    std::vector<CapturedAction> shipped;
    // The ":/" prefix makes Qt read from the resources built into the program, not from the disk.
    EXPECT_TRUE(readActionFile(QStringLiteral(":/Resources/motion/shipped.actions"), shipped));
    EXPECT_TRUE(shipped.empty()) << "the program ships no captured actions yet";
    EXPECT_TRUE(shippedActionsSourcePath().isEmpty()) << "only a development build ships";
}
