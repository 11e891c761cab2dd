#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a command-line tool (ffmpeg, ffprobe, convert) with an argument list
// and returns its standard output; false when it cannot start, fails or runs
// over a minute.
inline bool runTool(const QString& program, const QStringList& arguments,
                    QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// A sine tone made by ffmpeg, in whatever format the file name's suffix says.
inline bool makeTone(const QString& path, int sampleRate, int channels, double seconds,
                     const QStringList& extra = {}) {
    return runTool(QStringLiteral("ffmpeg"),
                   QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                                   .arg(sampleRate)
                                   .arg(seconds),
                               QStringLiteral("-ac"), QString::number(channels)} +
                       extra + QStringList{path});
}
