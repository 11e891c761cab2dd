#include "lipsync/MouthCues.h"
#include "FuzzCorpus.h"
#include "lipsync/PhoneCues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CueFileCase {
    const char* name;
    QByteArray content;
    QList<MouthCue> cues;
    bool ok;
};

TEST(MouthCueFile, ReadsOnlyFrameAndShapeLines) {
    const std::vector<CueFileCase> cases = {
        {"header and two cues", "MohoSwitch1\n1 X\n5 AI\n", {{1, "x"}, {5, "ai"}}, true},
        {"blank lines, tabs and odd lines skipped",
         "\n  1\tREST  \n12 13\nab cd\n3 e o\n7\n-2 mbp\n\n",
         {{1, "rest"}, {-2, "mbp"}},
         true},
        {"one cue is too few", "MohoSwitch1\n1 X\n", {{1, "x"}}, false},
        {"binary garbage", QByteArray("\x00\xff\x12 \x01\n\x7f", 7), {}, false},
        {"no line end on the last cue", "1 rest\n9 etc", {{1, "rest"}, {9, "etc"}}, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const CueFileCase& c : cases) {
        const QString path = dir.filePath(QStringLiteral("cues.dat"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        QList<MouthCue> cues{{99, "stale"}};
        QString error;
        EXPECT_EQ(readMouthCues(path, cues, &error), c.ok) << c.name;
        EXPECT_EQ(cues, c.cues) << c.name;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(error, "Invalid Rhubarb data file.") << c.name;
        }
    }
    QList<MouthCue> cues;
    QString error;
    EXPECT_FALSE(readMouthCues(dir.filePath("missing.dat"), cues, &error));
    EXPECT_TRUE(error.startsWith("Unable to open Rhubarb output: ")) << error.toStdString();
}

TEST(MouthCueFile, KeptFuzzInputsReadCleanly) {
    const auto corpus = fuzzCorpus("mouth_cues");
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        QList<MouthCue> cues;
        QString error;
        if (parseMouthCues(bytes, cues, &error))
            EXPECT_GE(cues.size(), 2) << name.toStdString();
        else
            EXPECT_FALSE(error.isEmpty()) << name.toStdString();
    }
}

TEST(RecognizerMessages, ReadTypeValueAndReason) {
    const RecognizerMessage two = parseRecognizerMessage(
        "{\"type\": \"progress\", \"value\": 0.3}\n{\"type\": \"progress\", \"value\": 0.4}\n");
    EXPECT_EQ(two.type, "progress");
    EXPECT_EQ(two.value, "0.4");
    const RecognizerMessage loose = parseRecognizerMessage(
        "log line\n{\"type\":\"failure\",\"reason\":\"Bad \\\"file\\\", sorry\"}");
    EXPECT_EQ(loose.type, "failure");
    EXPECT_EQ(loose.reason, "Bad file") << "read loosely, a comma ends the reason";
    // A line of JSON keeps its quotes and commas.
    const RecognizerMessage failure =
        parseRecognizerMessage("{\"type\":\"failure\",\"reason\":\"Bad \\\"file\\\", sorry\"}\n");
    EXPECT_EQ(failure.reason, "Bad \"file\", sorry");
    const RecognizerMessage note = parseRecognizerMessage(
        "{\"type\":\"log\",\"level\":\"Warn\",\"message\":\"\\\"zork\\\" is not in the "
        "dictionary, said from its letters\"}");
    EXPECT_EQ(note.type, "log");
    EXPECT_EQ(note.level, "Warn");
    EXPECT_EQ(note.message, "\"zork\" is not in the dictionary, said from its letters");
    EXPECT_EQ(parseRecognizerMessage("{\"type\":\"progress\",\"value\":0.25}").value, "0.25");
    EXPECT_TRUE(parseRecognizerMessage("plain text only").type.isEmpty());
}

TEST(PhoneCues, OneCuePerShapeChangeEndingAtTheSoundsEnd) {
    EXPECT_EQ(shapeForPhone("AA"), "ai");
    EXPECT_EQ(shapeForPhone("m"), "mbp");
    EXPECT_EQ(shapeForPhone("SIL"), "rest");
    EXPECT_EQ(shapeForPhone("+NSN+"), "rest");
    // 10 ms phone frames at 24 cue frames per second.
    const std::vector<HeardPhone> phones = {{"SIL", 0, 9}, {"HH", 10, 14}, {"AH", 15, 30},
                                            {"L", 31, 33}, {"OW", 34, 60}, {"M", 61, 62},
                                            {"B", 63, 70}, {"SIL", 71, 99}};
    const QList<MouthCue> cues = cuesFromPhones(phones, 1.0, 24);
    // Each cue frame shows the phone heard at its middle (a phone frame's
    // sound lies 12.8 ms into it); the L there loses its frame to OW.
    EXPECT_EQ(cues, (QList<MouthCue>{{1, "rest"},
                                     {4, "etc"},
                                     {5, "ai"},
                                     {9, "o"},
                                     {16, "mbp"},
                                     {18, "rest"},
                                     {25, "rest"}}));
    // A closure sharing its frame with the vowel after it still shows.
    EXPECT_EQ(cuesFromPhones({{"AH", 0, 9}, {"M", 10, 11}, {"AA", 12, 30}}, 0.31, 24),
              (QList<MouthCue>{{1, "ai"}, {4, "mbp"}, {5, "ai"}, {8, "rest"}}));
    EXPECT_EQ(cueFileBytes({{1, "rest"}, {4, "ai"}}), "MohoSwitch1\n1 rest\n4 ai\n");
    // A mouth the sound's judge told shows in place of the phone's.
    EXPECT_EQ(cuesFromPhones({{"EH", 0, 9, "ai"}, {"EH", 10, 30}}, 0.31, 24),
              (QList<MouthCue>{{1, "ai"}, {4, "e"}, {8, "rest"}}));
    // Nothing heard still gives a file the reader takes.
    EXPECT_EQ(cuesFromPhones({}, 0.0, 24), (QList<MouthCue>{{1, "rest"}, {2, "rest"}}));
}

// A shape of one frame between two frames of another would flicker: it goes,
// unless it is a closure, or rounded (which takes a frame from the long shape
// after it), or between two different shapes.
TEST(PhoneCues, HoldsAShapeRatherThanFlickerOneFrameAway) {
    struct Case {
        const char* between;
        const char* middle;
        const char* after;
        QList<MouthCue> cues;
    };
    const Case cases[] = {
        {"AH", "EH", "AH", {{1, "ai"}, {25, "rest"}}},
        {"AH", "M", "AH", {{1, "ai"}, {13, "mbp"}, {14, "ai"}, {25, "rest"}}},
        {"AH", "UW", "AH", {{1, "ai"}, {13, "u"}, {15, "ai"}, {25, "rest"}}},
        {"AH", "EH", "OW", {{1, "ai"}, {13, "e"}, {14, "o"}, {25, "rest"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            cuesFromPhones({{c.between, 0, 49}, {c.middle, 50, 53}, {c.after, 54, 99}}, 1.0, 24),
            c.cues)
            << c.middle;
}

} // namespace
