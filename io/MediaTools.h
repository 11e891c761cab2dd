#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Runs of the ffmpeg and ffprobe command-line tools. Every run gets an
// argument list; inputs are read through the file protocol only, so a name
// like "http:…" or "concat:…" never makes the tool fetch or join anything.

// The tool beside the program (its "ffmpeg" folder, then its own folder),
// else on the search path; never the working folder. Empty when none.
QString findMediaTool(const QString& name);
QString findFfmpeg();
// What to tell a user whose machine has no ffmpeg, and how to get one.
QString ffmpegMissingMessage();

// Asked while a tool runs; false cancels the run.
using MediaToolPoll = std::function<bool()>;

// "-ss" and the start when above 0, then "-t" and the duration when above 0,
// with three decimals.
void appendSeekTrimArgs(QStringList& arguments, double startSeconds, double durationSeconds);
// The argument naming an input file for the tool.
QString mediaToolInput(const QString& path);
// The output pattern of numbered stills in a folder; a '%' of the folder
// is written "%%" so that only the frame number is replaced.
QString mediaToolFramePattern(const QString& folder);

// Runs ffmpeg; timeoutMs -1 waits without limit. output gets the tool's
// message (or why it did not run). False when it did not finish with code 0
// or poll cancelled it.
bool runFfmpeg(const QStringList& arguments, QString* output, int timeoutMs,
               const MediaToolPoll& poll = {});
// Seconds, -1 when no duration can be found.
double probeVideoDuration(const QString& videoPath);
// "frame_%04d.jpg" stills at fps into outputFolder, made when missing.
bool extractVideoFrames(const QString& videoPath, const QString& outputFolder, int fps,
                        QString* error, double startSeconds, double durationSeconds,
                        const MediaToolPoll& poll = {});
// 16-bit PCM WAV of the video's sound.
bool extractVideoAudio(const QString& videoPath, const QString& wavPath, QString* error,
                       double startSeconds, double durationSeconds, const MediaToolPoll& poll = {});
// The stills of a folder in name order, readable images only.
QStringList listExtractedFrames(const QString& folder);
