/*
 * Checks how a picked image file grows into its numbered run: a name is split around its number,
 * and the parts decide which neighbours in the folder belong to it and in what order. The name
 * table needs no disk, while the other tests work in a temporary folder that starts empty for each
 * of them. Files made for the expansion tests hold a single byte, since only their names matter
 * there. The last two tests cover the size of an image on disk and the choice of a new folder's
 * name for an import.
 */
#include "io/ImageSequence.h"

#include "ExifJpeg.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the name table. With hasNumber false, only the extension is compared as well, so the
// other fields are mere fillers in such rows.
struct NameCase {
    const char* name;
    const char* prefix;
    int number;
    int width;
    const char* suffix;
    const char* extension;
    bool hasNumber;
};

class SequenceFolder : public ::testing::Test {
protected:
    // Returns the full path so that a call can be passed straight to the function under test. The
    // file is closed when the QFile goes out of scope, so the byte is written by then. That byte
    // is no valid image, which the size test relies on.
    QString touch(const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return path;
    }
    // Both ends are included, and the numbers are not padded: 1 to 200 gives shot_1 up to
    // shot_200.
    void touchRun(const QString& pattern, int from, int to) {
        for (int n = from; n <= to; ++n)
            touch(pattern.arg(n));
    }
    QStringList names(const QStringList& paths) {
        QStringList out;
        for (const QString& path : paths)
            out.append(QFileInfo(path).fileName());
        return out;
    }
    // Builds the expected names without touching the disk, both ends included: "100" to 200 gives
    // 101 names.
    QStringList run(const QString& from, const QString& pattern, int to) {
        QStringList out;
        for (int n = from.toInt(); n <= to; ++n)
            out.append(pattern.arg(n));
        return out;
    }

    QTemporaryDir folder;
};

TEST(SequenceNames, SplitAroundTheLastDigitRun) {
    // The width is the digit count, so 0012 gives 4 and 123 gives 3, but a lone digit from 1 to 9
    // gives 0, as it says nothing about padding. A lone 0 gives 1. Only the last digit run counts:
    // in frame_013_v2 the 013 stays in the prefix. 99999999999 does not fit an int, so that name
    // counts as having no number.
    const NameCase cases[] = {
        {"walk_0012.PNG", "walk_", 12, 4, "", ".png", true},
        {"walk_7.png", "walk_", 7, 0, "", ".png", true},
        {"walk_07.png", "walk_", 7, 2, "", ".png", true},
        {"walk_0.png", "walk_", 0, 1, "", ".png", true},
        {"walk_123.png", "walk_", 123, 3, "", ".png", true},
        {"take2_final.jpg", "take", 2, 0, "_final", ".jpg", true},
        {"frame_013_v2.png", "frame_013_v", 2, 0, "", ".png", true},
        {"logo.png", "", 0, 0, "", ".png", false},
        {".hidden", "", 0, 0, "", "", false},
        {"noextension", "", 0, 0, "", "", false},
        {"shot_99999999999.png", "", 0, 0, "", ".png", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SequenceNameParts parts = parseSequenceName(QString::fromUtf8(c.name));
        EXPECT_EQ(parts.hasNumber, c.hasNumber);
        EXPECT_EQ(parts.extension, QString::fromUtf8(c.extension));
        if (!c.hasNumber)
            continue;
        EXPECT_EQ(parts.prefix, QString::fromUtf8(c.prefix));
        EXPECT_EQ(parts.number, c.number);
        EXPECT_EQ(parts.numberWidth, c.width);
        EXPECT_EQ(parts.suffix, QString::fromUtf8(c.suffix));
    }
}

TEST_F(SequenceFolder, OnePickStandsForItsRunUpToAGap) {
    touchRun(QStringLiteral("shot_%1.png"), 1, 200);
    for (int n = 1; n <= 10; ++n)
        touch(QStringLiteral("take_%1.png").arg(n, 3, 10, QLatin1Char('0')));
    // With 011 absent, 012 lies beyond the gap and must not be reached from 005.
    touch(QStringLiteral("take_012.png"));
    touch(QStringLiteral("Take_004.png"));
    touch(QStringLiteral("take_005.PNG.txt"));
    QStringList takes;
    for (int n = 1; n <= 10; ++n)
        takes.append(QStringLiteral("take_%1.png").arg(n, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(
        names(expandImageSequenceSelection({folder.filePath(QStringLiteral("take_005.png"))})),
        takes)
        << "the missing 011 ends the run; prefix case and other extensions stay out";
    // A fixed-width pick takes only names of its width; an unpadded one any.
    EXPECT_EQ(
        names(expandImageSequenceSelection({folder.filePath(QStringLiteral("shot_100.png"))})),
        run(QStringLiteral("100"), QStringLiteral("shot_%1.png"), 200));
    // The pick shot_5 has width 0, so the run goes down to 1 and up through two and three digits.
    // The pick shot_100 above has width 3 and therefore stops before shot_99.
    EXPECT_EQ(names(expandImageSequenceSelection({folder.filePath(QStringLiteral("shot_5.png"))})),
              run(QStringLiteral("1"), QStringLiteral("shot_%1.png"), 200));
    // A repeated number ends the run.
    touch(QStringLiteral("shot_01.png"));
    // Now shot_1 and shot_01 both carry number 1. Just one of them may stay, and which one is left
    // open, so the count remains 200.
    const QStringList repeated =
        names(expandImageSequenceSelection({folder.filePath(QStringLiteral("shot_5.png"))}));
    ASSERT_EQ(repeated.size(), 200);
    EXPECT_EQ(repeated.last(), QStringLiteral("shot_200.png"));
    EXPECT_TRUE(repeated.first() == QStringLiteral("shot_1.png") ||
                repeated.first() == QStringLiteral("shot_01.png"));
}

TEST_F(SequenceFolder, APickWithoutANumberOrRunComesBackAlone) {
    const QString logo = touch(QStringLiteral("logo.png"));
    EXPECT_EQ(expandImageSequenceSelection({logo}), QStringList{logo});
    // The neighbour one lower exists, yet no run forms, because neither number fits an int.
    const QString huge = touch(QStringLiteral("shot_99999999999.png"));
    touch(QStringLiteral("shot_99999999998.png"));
    EXPECT_EQ(expandImageSequenceSelection({huge}), QStringList{huge});
    const QString hidden = touch(QStringLiteral(".frame_2.png"));
    touch(QStringLiteral(".frame_3.png"));
    EXPECT_EQ(expandImageSequenceSelection({hidden}), QStringList{hidden})
        << "hidden files are not listed";
    // A missing file and a folder are both dropped from the picks.
    EXPECT_TRUE(
        expandImageSequenceSelection({folder.filePath(QStringLiteral("none.png")), folder.path()})
            .isEmpty());
}

TEST_F(SequenceFolder, SeveralPicksAreOnlyPutInOrder) {
    // Creates the files before the call, since picks that do not exist would be dropped.
    const auto pick = [this](std::initializer_list<const char*> list) {
        QStringList paths;
        for (const char* name : list)
            paths.append(touch(QString::fromUtf8(name)));
        return names(expandImageSequenceSelection(paths));
    };
    EXPECT_EQ(pick({"a_2.png", "a_10.png", "a_1.png"}),
              (QStringList{"a_1.png", "a_2.png", "a_10.png"}));
    // One name with another prefix turns number order off for the whole list, so a_10 sorts before
    // a_2 because '1' is less than '2'.
    EXPECT_EQ(pick({"a_2.png", "a_10.png", "a_1.png", "b_3.png"}),
              (QStringList{"a_1.png", "a_10.png", "a_2.png", "b_3.png"}));
    EXPECT_EQ(pick({"frame9.png", "frame10.png", "Frame5.png"}),
              (QStringList{"Frame5.png", "frame10.png", "frame9.png"}))
        << "by name, code unit by code unit";
    // Widths agree with the first pick only.
    EXPECT_EQ(pick({"c_7.png", "c_100.png", "c_0020.png"}),
              (QStringList{"c_7.png", "c_0020.png", "c_100.png"}));
    // With c_100 first the width is 3, which c_7 does not match, so the list falls back to name
    // order. With c_7 first the width was 0 and the numbers 7, 20, 100 decided.
    EXPECT_EQ(pick({"c_100.png", "c_7.png", "c_0020.png"}),
              (QStringList{"c_0020.png", "c_100.png", "c_7.png"}));
    EXPECT_EQ(sortSequenceFiles({QStringLiteral("/x/only_3.png")}),
              QStringList{QStringLiteral("/x/only_3.png")});
}

TEST_F(SequenceFolder, ImageSizesComeFromHeaders) {
    const QString png = folder.filePath(QStringLiteral("a.png"));
    QImage(7, 5, QImage::Format_ARGB32).save(png);
    EXPECT_EQ(readImageFileSize(png), QSize(7, 5));
    // A JPEG stored sideways is sized as it is shown: upright.
    const QString jpeg = folder.filePath(QStringLiteral("phone.jpg"));
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(jpeg, "JPG"));
    // Orientation 6 means a quarter turn for display, so the stored 40 x 20 is reported as 20 x
    // 40. The tag goes into the saved file, so the save has to come first.
    ASSERT_TRUE(addExifOrientation(jpeg, 6));
    EXPECT_EQ(readImageFileSize(jpeg), QSize(20, 40));
    EXPECT_EQ(readImageFileSize(touch(QStringLiteral("broken.png"))), QSize());
    EXPECT_EQ(readImageFileSize(folder.filePath(QStringLiteral("none.png"))), QSize());
}

TEST_F(SequenceFolder, ImportFoldersAreNewAndSafelyNamed) {
    const QString parent = folder.path();
    // A run of other characters becomes one underscore: " (" gives one and ")" gives the last.
    EXPECT_EQ(uniqueImportFolderPath(parent, QStringLiteral("My clip (final)")),
              parent + QStringLiteral("/My_clip_final_"));
    QDir(parent).mkdir(QStringLiteral("My_clip_final_"));
    // The name is taken now, so "_2" is appended to it, after the underscore it already ends in.
    EXPECT_EQ(uniqueImportFolderPath(parent, QStringLiteral("My clip (final)")),
              parent + QStringLiteral("/My_clip_final__2"));
    // The slash is replaced, so the result stays one folder directly under the parent. A bare ".."
    // or an empty name would not name a new folder and becomes "video".
    EXPECT_EQ(uniqueImportFolderPath(parent, QStringLiteral("../..")), parent + "/.._..");
    EXPECT_EQ(uniqueImportFolderPath(parent, QStringLiteral("..")), parent + "/video");
    EXPECT_EQ(uniqueImportFolderPath(parent, QString()), parent + "/video");
}

} // namespace
