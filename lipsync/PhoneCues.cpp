#include "lipsync/PhoneCues.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

constexpr double phoneFramesPerSecond = 100.0;
// A phone frame is heard through a 25.6 ms window from its start: what it
// hears lies about 12.8 ms later.
constexpr double windowCentreSeconds = 0.0128;

bool isClosedShape(const QString& shape) {
    return shape == QLatin1String("mbp");
}

// A shape shown for one frame between two frames of another flickers past
// the viewer: the mouth holds the shape around it. A closure stays, being
// the shape a viewer misses most, and a rounded mouth takes a frame from a
// long neighbour instead.
void holdShapes(QList<MouthCue>& cues) {
    const auto length = [&cues](qsizetype i) { return cues.at(i + 1).frame - cues.at(i).frame; };
    for (qsizetype i = 1; i + 2 < cues.size(); ++i) {
        const QString& shape = cues.at(i).shape;
        if (length(i) > 1 || isClosedShape(shape) || cues.at(i - 1).shape != cues.at(i + 1).shape)
            continue;
        if (isRoundedShape(shape) && length(i + 1) >= 3) {
            ++cues[i + 1].frame;
        } else if (isRoundedShape(shape) && length(i - 1) >= 3) {
            --cues[i].frame;
        } else {
            cues.remove(i, 2);
            --i;
        }
    }
}

} // namespace

QString shapeForPhone(const QString& phone) {
    static const QHash<QString, QString> shapes = [] {
        QHash<QString, QString> table;
        const auto add = [&table](const char* shape, std::initializer_list<const char*> phones) {
            for (const char* p : phones)
                table.insert(QString::fromLatin1(p), QString::fromLatin1(shape));
        };
        add("ai", {"AA", "AE", "AH", "AY", "AW"});
        add("e", {"EH", "EY", "IH", "IY"});
        add("o", {"AO", "OW", "OY"});
        add("u", {"UH", "UW", "ER"});
        add("fv", {"F", "V"});
        add("l", {"L", "TH", "DH"});
        add("mbp", {"M", "B", "P"});
        add("wq", {"W"});
        add("etc",
            {"CH", "D", "G", "HH", "JH", "K", "N", "NG", "R", "S", "SH", "T", "Y", "Z", "ZH"});
        return table;
    }();
    return shapes.value(phone.trimmed().toUpper(), QStringLiteral("rest"));
}

bool isRoundedShape(const QString& shape) {
    return shape == QLatin1String("u") || shape == QLatin1String("o") ||
           shape == QLatin1String("wq");
}

QString shapeForHeardPhone(const QString& phone) {
    // Where the tuning sentences' voices (both synthesizers) are heard so,
    // the shape spoken most is: for spoken noise an open vowel, for a th
    // (rarely a th) the quiet of a stop. A y stays: an ee more often than
    // not, but the y before an oo heard so would lose the rounding.
    static const QHash<QString, QString> spoken{{QStringLiteral("+SPN+"), QStringLiteral("ai")},
                                                {QStringLiteral("TH"), QStringLiteral("etc")}};
    const auto shape = spoken.find(phone.trimmed().toUpper());
    return shape != spoken.end() ? *shape : shapeForPhone(phone);
}

QList<MouthCue> cuesFromPhones(const std::vector<HeardPhone>& phones, double durationSeconds,
                               int cueFps, QString (*shapeOf)(const QString&)) {
    const int fps = std::max(cueFps, 1);
    QList<MouthCue> cues;
    const auto place = [&cues](int frame, const QString& shape) {
        if (!cues.isEmpty() && cues.last().frame >= frame) {
            // A closure is short but the one shape a viewer misses: it keeps
            // its frame and the phone after it waits for the next.
            if (cues.size() >= 2 && isClosedShape(cues.last().shape) && !isClosedShape(shape)) {
                frame = cues.last().frame + 1;
            } else {
                // Phones shorter than a cue frame: the later one wins the frame.
                cues.last().shape = shape;
                if (cues.size() >= 2 && cues.at(cues.size() - 2).shape == shape)
                    cues.removeLast();
                return;
            }
        }
        if (!cues.isEmpty() && cues.last().shape == shape)
            return;
        cues.append({frame, shape});
    };
    place(1, QStringLiteral("rest"));
    for (const HeardPhone& heard : phones) {
        const double seconds =
            std::max(heard.startFrame, 0) / phoneFramesPerSecond + windowCentreSeconds;
        // A cue frame shows the phone spoken at its middle.
        place(int(std::floor(seconds * fps + 0.5)) + 1,
              heard.mouth.isEmpty() ? shapeOf(heard.phone) : heard.mouth);
    }
    const int endFrame =
        std::max(int(std::lround(std::max(durationSeconds, 0.0) * fps)) + 1, cues.last().frame + 1);
    cues.append({endFrame, QStringLiteral("rest")});
    holdShapes(cues);
    return cues;
}

QByteArray cueFileBytes(const QList<MouthCue>& cues) {
    QByteArray bytes("MohoSwitch1\n");
    for (const MouthCue& cue : cues)
        bytes += QByteArray::number(cue.frame) + ' ' + cue.shape.toUtf8() + '\n';
    return bytes;
}
