#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// A file name split around its frame number: the last run of decimal digits
// of the name before its extension.
struct SequenceNameParts {
    QString prefix;
    QString suffix;
    // From the last dot, lower-cased.
    QString extension;
    int number = 0;
    // The digit count when the number looks zero-padded or fixed-width, else 0.
    int numberWidth = 0;
    bool hasNumber = false;
};

// One picked file while several are put in order.
struct SequenceFileEntry {
    QString path;
    QString prefix;
    QString suffix;
    QString extension;
    int number = 0;
    int numberWidth = 0;
    bool hasNumber = false;
    QString fileName;
};

SequenceNameParts parseSequenceName(const QString& fileName);
// The run of consecutive numbers around one file in its folder, at least
// the file itself.
QStringList collectFolderSequence(const QString& path);
// By frame number when all share one name pattern, else by file name.
QStringList sortSequenceFiles(const QStringList& paths);
// The existing regular files of the list as absolute paths, in the order the
// image-sequence import uses.
QStringList orderImageFiles(const QStringList& paths);
// The files to import in frame order, as absolute paths: one picked file
// stands for its numbered run, several are only put in order.
QStringList expandImageSequenceSelection(const QStringList& pickedPaths);

// The size the image file's header gives; else the decoded image's; empty
// for a file that does not decode.
QSize readImageFileSize(const QString& path);
// A folder path under parent, named after name, that does not exist yet.
QString uniqueImportFolderPath(const QString& parent, const QString& name);
