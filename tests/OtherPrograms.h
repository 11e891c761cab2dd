#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Runs a program other than ours that the tests make or check files with
// (sox, ImageMagick's convert, ffmpeg), with an argument list, and waits for
// it. A failure carries the program's own message; output, when given, gets
// what it printed.
inline ::testing::AssertionResult runOtherProgram(const QString& program,
                                                  const QStringList& arguments,
                                                  QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return ::testing::AssertionFailure()
               << program.toStdString() << " could not be started (scripts/packages.txt names it)";
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return ::testing::AssertionFailure() << program.toStdString() << " did not finish";
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure()
               << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
               << process.readAllStandardError().toStdString();
    if (output)
        *output = process.readAllStandardOutput();
    return ::testing::AssertionSuccess();
}
