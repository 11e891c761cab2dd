// The program's own lip-sync recognizer: takes the lip-sync tool's arguments,
// hears the US English phones of a WAV file with PocketSphinx and writes the
// mouth cues they show as a cue file. Progress and failure go to standard
// error in the tool's machine-readable notation.

#include "lipsync/PhoneCues.h"
#include "sound/TSoundTrack.h"
#include "sound/TSoundTrackReaderWav.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <pocketsphinx.h>

#include <cstdio>
#include <memory>
#include <string_view>

namespace {

constexpr int speechRate = 16000;

void report(const QString& json) {
    std::fprintf(stderr, "%s\n", json.toUtf8().constData());
    std::fflush(stderr);
}

int fail(const QString& reason) {
    QString quoted = reason;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    report(QStringLiteral("{\"type\":\"failure\",\"reason\":\"%1\"}").arg(quoted));
    return 1;
}

void progress(double value) {
    report(QStringLiteral("{\"type\":\"progress\",\"value\":%1}").arg(value, 0, 'f', 2));
}

struct Options {
    QString output;
    QString wav;
    int fps = 24;
};

// The tool's arguments; those that do not change our output (format,
// shape names, machine-readable messages, a dialog script, the recognizer
// choice) are accepted and passed over.
bool parseOptions(const QStringList& args, Options& options, QString& problem) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("-o") && hasValue) {
            options.output = args.at(++i);
        } else if (arg == QLatin1String("--datFrameRate") && hasValue) {
            bool ok = false;
            options.fps = args.at(++i).toInt(&ok);
            if (!ok || options.fps < 1 || options.fps > 1000) {
                problem = QStringLiteral("Invalid frame rate: %1").arg(args.at(i));
                return false;
            }
        } else if ((arg == QLatin1String("-f") || arg == QLatin1String("-d") ||
                    arg == QLatin1String("-r")) &&
                   hasValue) {
            ++i;
        } else if (arg == QLatin1String("--datUseTovarin") ||
                   arg == QLatin1String("--datUsePrestonBlair") ||
                   arg == QLatin1String("--machineReadable")) {
        } else if (arg.startsWith(QLatin1Char('-'))) {
            problem = QStringLiteral("Unknown option: %1").arg(arg);
            return false;
        } else {
            options.wav = arg;
        }
    }
    if (options.output.isEmpty() || options.wav.isEmpty()) {
        problem = QStringLiteral("Usage: vexlora-lipsync -o <cue file> [options] <wav file>");
        return false;
    }
    return true;
}

struct Decoder {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    ~Decoder() {
        if (ps)
            ps_free(ps);
        if (config)
            cmd_ln_free_r(config);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    QString problem;
    if (!parseOptions(app.arguments(), options, problem))
        return fail(problem);

    const QString modelDir = QStringLiteral(VEXLORA_SPEECH_MODEL_DIR);
    const QString acoustic = modelDir + QStringLiteral("/en-us");
    const QString phones = modelDir + QStringLiteral("/en-us-phone.lm.bin");
    if (!QFileInfo(acoustic + QStringLiteral("/mdef")).isFile() || !QFileInfo(phones).isFile())
        return fail(QStringLiteral("The US English speech model is missing from %1 (Debian "
                                   "package pocketsphinx-en-us).")
                        .arg(modelDir));

    const std::unique_ptr<TSoundTrack> sound = TSoundTrackReaderWav(options.wav).load();
    if (!sound)
        return fail(QStringLiteral("Could not read the WAV file %1.").arg(options.wav));
    const TSoundFormat speech{speechRate, 16, 1, true, 1};
    const std::unique_ptr<TSoundTrack> samples = TSoundTrack::convert(*sound, speech);
    if (!samples)
        return fail(QStringLiteral("Could not convert the sound to 16 kHz."));
    const double duration = sound->duration();
    progress(0.05);

    const auto* data = reinterpret_cast<const int16*>(samples->buffer());
    const int count = samples->sampleCount();
    // A narrow beam decodes several times faster, but on a rare voice the
    // search can lose every path and leave the rest of the sound unheard:
    // then the sound is decoded again with the wide beam.
    std::vector<HeardPhone> heard;
    const int expectedFrames = count / (speechRate / 100);
    for (const char* beam : {"1e-10", "1e-20"}) {
        Decoder decoder;
        decoder.config =
            cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.toLocal8Bit().constData(),
                        "-allphone", phones.toLocal8Bit().constData(), "-backtrace", "yes", "-beam",
                        beam, "-pbeam", beam, "-lw", "2.0", "-ds", "2", "-topn", "1", "-maxhmmpf",
                        "500", "-samprate", "16000", "-logfn", "/dev/null", nullptr);
        decoder.ps = decoder.config ? ps_init(decoder.config) : nullptr;
        if (!decoder.ps)
            return fail(QStringLiteral("The speech recognizer could not load its model."));
        // The wide pass, when it runs, takes the last part of the progress.
        const bool first = beam == std::string_view("1e-10");
        const double from = first ? 0.05 : 0.6;
        const double to = first ? 0.6 : 0.9;
        const int chunk = speechRate / 2;
        ps_start_utt(decoder.ps);
        for (int at = 0; at < count; at += chunk) {
            ps_process_raw(decoder.ps, data + at, size_t(std::min(chunk, count - at)), FALSE,
                           FALSE);
            progress(from + (to - from) * double(std::min(at + chunk, count)) / std::max(count, 1));
        }
        ps_end_utt(decoder.ps);
        heard.clear();
        for (ps_seg_t* seg = ps_seg_iter(decoder.ps); seg; seg = ps_seg_next(seg)) {
            int start = 0;
            int end = 0;
            ps_seg_frames(seg, &start, &end);
            heard.push_back({QString::fromLatin1(ps_seg_word(seg)), start, end});
        }
        if (!heard.empty() && heard.back().endFrame >= expectedFrames * 9 / 10)
            break;
    }
    QSaveFile file(options.output);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(cueFileBytes(cuesFromPhones(heard, duration, options.fps))) < 0 ||
        !file.commit())
        return fail(QStringLiteral("Could not write the cue file %1.").arg(options.output));
    progress(1.0);
    return 0;
}
