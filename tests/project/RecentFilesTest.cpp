/*
 * Checks the list of recently opened files: how a path is put at its head, and how the list is
 * written to and read from its XML file. The first part is a table of lists before and after
 * adding a path. The rest works in temporary folders, because reading leaves out paths that no
 * longer exist on disk.
 */
#include "project/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList paths(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromUtf8(name));
    return list;
}

} // namespace

struct AddCase {
    QStringList before;
    const char* added;
    QStringList after;
};

class RecentFilesAdd : public testing::TestWithParam<AddCase> {};

TEST_P(RecentFilesAdd, PutsThePathFirstOnceWithinTheLimit) {
    EXPECT_EQ(withRecentFile(GetParam().before, QString::fromUtf8(GetParam().added)),
              GetParam().after);
}

// The cases in turn: a first path; one moved to the front from third place; a tenth path pushing
// out the last, as the limit is nine; paths that differ in case kept as two; and a list of eleven
// cut to nine even though the added path was already in it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecentFilesAdd,
    testing::Values(AddCase{{}, "a", paths({"a"})},
                    AddCase{paths({"a", "b", "c", "d"}), "c", paths({"c", "a", "b", "d"})},
                    AddCase{paths({"1", "2", "3", "4", "5", "6", "7", "8", "9"}), "10",
                            paths({"10", "1", "2", "3", "4", "5", "6", "7", "8"})},
                    AddCase{paths({"/p/A.vxproj"}), "/p/a.vxproj",
                            paths({"/p/a.vxproj", "/p/A.vxproj"})},
                    AddCase{paths({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}), "2",
                            paths({"2", "1", "3", "4", "5", "6", "7", "8", "9"})}));

TEST(RecentFiles, WrittenListsReadBackWithoutFilesThatAreGone) {
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.vxproj"));
    QFile(kept).open(QIODevice::WriteOnly);
    const QString gone = dir.filePath(QStringLiteral("gone.vxproj"));
    // Neither folder above the file exists yet, so writing has to create both.
    const QString file = dir.filePath(QStringLiteral("data/deeper/recentFiles.xml"));
    ASSERT_TRUE(writeRecentFiles(file, {gone, kept, dir.path()}));
    // A folder counts as existing just as a file does; the path that was never created is dropped.
    EXPECT_EQ(readRecentFiles(file), (QStringList{kept, dir.path()}));

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(raw.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>")));
    // Numbering starts at 0 and the missing path was written as File_0, so the dropping happens on
    // reading, not on writing.
    EXPECT_TRUE(text.contains(QStringLiteral("<File_1>") + kept + QStringLiteral("</File_1>")));

    EXPECT_TRUE(readRecentFiles(dir.filePath(QStringLiteral("missing.xml"))).isEmpty());
    EXPECT_FALSE(writeRecentFiles(kept + QStringLiteral("/recentFiles.xml"), {kept}))
        << "its folder is a file";
}

TEST(RecentFiles, HandWrittenAndBrokenListsReadWhatTheyCan) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("recentFiles.xml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QByteArray xml = "<anything>";
    // Twelve entries numbered downwards, all naming the same existing folder.
    for (int i = 0; i < 12; ++i)
        xml += "<File_" + QByteArray::number(11 - i) + ">" + dir.path().toUtf8() + "</File_" +
               QByteArray::number(11 - i) + ">";
    xml += "<Other>" + dir.path().toUtf8() + "</Other><File_x>" + dir.path().toUtf8() +
           "</File_x><File_1><Deep/></File_1><File_2>" + dir.path().toUtf8() + "</broken>";
    out.write(xml);
    out.close();
    // More than nine come back, so the limit belongs to adding a path and not to reading; repeated
    // paths are not merged either.
    EXPECT_GE(readRecentFiles(file).size(), 13) << "read whole, up to the error";
}
