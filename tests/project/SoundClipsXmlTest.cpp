/*
 * Checks how sound clips and their per-key sound parameters are written and read back. When an
 * asset map is given, the writer stores the audio bytes there under a key made from their content
 * and the XML carries only that key. Without the map it stores nothing. The reader rebuilds the
 * clip's source from the key or the path, drops clips it cannot use and works out the next free
 * id. Files named by path are tried on disk in a temporary directory, and tables cover single
 * parameters and odd input.
 */
#include "XmlTestSupport.h"

#include "audio/ProjectSoundAssets.h"
#include "model/GlobalConstants.h"
#include "model/SoundClips.h"
#include "project/SoundClipsXml.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The smallest WAV header is all the writer looks at.
QByteArray wavBytes(char fill) {
    // The length is given because the header contains zero bytes; without it the array would end
    // after the fifth byte. The fill byte makes contents differ, and with them the asset keys.
    return QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(32, fill);
}

// The two maps play different parts: assets receives the bytes to embed and may be null when none
// are to be stored, while sounds supplies the bytes of sounds the project already holds, looked up
// by key.
QString clipsXml(const SoundClips& clips, AssetMap* assets, const AssetMap* sounds) {
    return writtenXml([&](XmlWriter& w) { writeSoundClipsXml(w, clips, assets, sounds); });
}

SoundClips readClips(const QString& xml) {
    XmlAt at(xml);
    SoundClips clips;
    readSoundClipsXml(at.reader, clips);
    return clips;
}

SoundClip clipWith(int id, const QString& source) {
    SoundClip clip;
    clip.id = id;
    clip.soundFile = source;
    return clip;
}

} // namespace

struct ParamCase {
    const char* name;
    // This is a plain function pointer, so the lambdas in the table must not capture anything.
    void (*set)(SoundKey&);
    const char* written; // the parameter elements, in order
};

class SoundParams : public testing::TestWithParam<ParamCase> {};

TEST_P(SoundParams, WriteOnlyWhatDiffersAndReadBack) {
    SoundKey key;
    GetParam().set(key);
    // The parameters are written as bare sibling elements, so a root is put round them to make a
    // document that can be parsed.
    const QString xml = writtenXml([&](XmlWriter& w) {
        w.writeStartElement("K");
        writeSoundParamsXml(w, key);
        w.writeEndElement();
    });
    const QString written = QString::fromUtf8(GetParam().written);
    // With no children the root collapses to an empty element, which is why an empty expectation
    // needs a text of its own.
    EXPECT_EQ(xml, written.isEmpty() ? QStringLiteral("<K/>") : "<K>" + written + "</K>");
    XmlAt at(xml);
    SoundKey read;
    // Each element the writer produces must be claimed by the reader, so a parameter added to the
    // writer alone fails here.
    while (at.reader.readNextStartElement())
        ASSERT_TRUE(readSoundKeyElement(at.reader, read));
    SoundKey expected = key;
    // What is not written reads back as the default.
    if (key.delay <= 0) {
        // Feedback and mix mean nothing without a delay and are not written then. A feedback of 60
        // with delay 0 therefore comes back as the default 45, and the mix as 35.
        expected.delayFeedback = 45;
        expected.delayMix = 35;
    }
    // A negative fade is not written, so -4 returns as 0.
    if (key.fadeIn < 0)
        expected.fadeIn = 0;
    EXPECT_EQ(read, expected) << GetParam().name;
}

// A volume of 0 differs from the default and has to be written, not taken for unset. The expected
// strings are compared whole, so they also fix the order in which the writer puts its elements.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundParams,
    testing::Values(ParamCase{"defaults", [](SoundKey&) {}, ""},
                    ParamCase{"volume 0", [](SoundKey& k) { k.volume = 0; }, "<Volume>0</Volume>"},
                    ParamCase{"no delay hides feedback",
                              [](SoundKey& k) {
                                  k.delay = 0;
                                  k.delayFeedback = 60;
                              },
                              ""},
                    ParamCase{"delay with its mix",
                              [](SoundKey& k) {
                                  // With a delay on, each companion is still written only if it
                                  // differs from its default: feedback 45 is left out and mix 50
                                  // is kept.
                                  k.delay = 10;
                                  k.delayFeedback = 45;
                                  k.delayMix = 50;
                              },
                              "<SoundDelay>10</SoundDelay><SoundDelayMix>50</SoundDelayMix>"},
                    ParamCase{"negative fade", [](SoundKey& k) { k.fadeIn = -4; }, ""},
                    ParamCase{"every kind",
                              [](SoundKey& k) {
                                  k.pitch = -3;
                                  k.reverb = 5;
                                  k.reverbSize = 80;
                                  k.panEnd = -20;
                                  k.trimEnd = 7;
                              },
                              "<SoundPitch>-3</SoundPitch><SoundReverb>5</SoundReverb>"
                              "<SoundReverbSize>80</SoundReverbSize><SoundPanEnd>-20</SoundPanEnd>"
                              "<SoundTrimEnd>7</SoundTrimEnd>"}));

TEST(SoundClipsXml, NothingWithoutClipsAndAnEmptyListWithoutSources) {
    EXPECT_EQ(clipsXml(SoundClips(), nullptr, nullptr), QString());
    SoundClips silent;
    // A clip without a source is left out, but the list element stays because it carries nextId,
    // so the next id is not lost on a reload.
    silent.clips = {clipWith(1, QString())};
    silent.nextId = 2;
    EXPECT_EQ(clipsXml(silent, nullptr, nullptr), QStringLiteral("<SoundClips nextId=\"2\"/>"));
}

TEST(SoundClipsXml, ProjectSoundsAreEmbeddedOnceByKey) {
    const QByteArray wav = wavBytes('a');
    const QString key = assetKeyOf(wav);
    // The map's key is computed from the bytes themselves, as the writer's key must be for the two
    // maps to compare equal further down.
    const AssetMap sounds{{key, wav}};
    SoundClips clips;
    clips.clips = {clipWith(1, projectAssetRef(key)), clipWith(2, projectAssetRef(key))};
    clips.clips[1].displayName = QStringLiteral("step.wav");
    clips.nextId = 3;

    AssetMap assets;
    const QString xml = clipsXml(clips, &assets, &sounds);
    EXPECT_EQ(xml, QStringLiteral("<SoundClips nextId=\"3\"><SoundClip id=\"1\" start=\"0\">"
                                  "<SoundFile>audio.wav</SoundFile><SoundHash>%1</SoundHash>"
                                  "</SoundClip><SoundClip id=\"2\" start=\"0\">"
                                  "<SoundFile>step.wav</SoundFile><SoundHash>%1</SoundHash>"
                                  "</SoundClip></SoundClips>")
                       .arg(key));
    EXPECT_EQ(assets, sounds) << "two clips of one sound: one asset";

    // A plain body refers to the sound the same way but stores no bytes.
    EXPECT_EQ(clipsXml(clips, nullptr, &sounds), xml);

    const SoundClips read = readClips(xml);
    ASSERT_EQ(read.clips.size(), 2u);
    // The source is rebuilt from the hash, and SoundFile serves only as the display name. The
    // first clip thus gains the name audio.wav, which it did not have before saving.
    EXPECT_EQ(read.clips[0].soundFile, projectAssetRef(key));
    EXPECT_EQ(read.clips[0].displayName, QStringLiteral("audio.wav"));
    EXPECT_EQ(read.clips[1].displayName, QStringLiteral("step.wav"));
    EXPECT_EQ(read.nextId, 3);
}

TEST(SoundClipsXml, FilesNamedByPathAreEmbeddedOnlyWhenTheyHoldAudio) {
    QTemporaryDir dir;
    // The file is closed when the lambda's QFile goes out of scope, so the bytes are on disk
    // before the writer opens the path.
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return dir.filePath(name);
    };
    const QString wav = file(QStringLiteral("beat.wav"), wavBytes('b'));
    // This file can be read but does not start like audio, so its content must stay out of the
    // saved project.
    const QString secret = file(QStringLiteral("id_rsa"), QByteArray(64, 'k'));
    const QString empty = file(QStringLiteral("empty.wav"), QByteArray());
    const QString gone = dir.filePath(QStringLiteral("deleted.wav"));

    struct Case {
        QString source;
        bool embedded;
    };
    // Only the first source is embedded. The others are no audio, empty, missing and a directory,
    // and none of them may make the writing fail or add an asset.
    for (const Case& c : {Case{wav, true}, Case{secret, false}, Case{empty, false},
                          Case{gone, false}, Case{dir.path(), false}}) {
        SoundClips clips;
        clips.clips = {clipWith(4, c.source)};
        AssetMap assets;
        const QString xml = clipsXml(clips, &assets, nullptr);
        if (c.embedded) {
            EXPECT_TRUE(xml.contains(QStringLiteral("<SoundFile>beat.wav</SoundFile><SoundHash>%1")
                                         .arg(assetKeyOf(wavBytes('b')))))
                << xml.toStdString();
            EXPECT_EQ(assets.size(), 1u);
        } else {
            // The closing clip tag right after SoundFile shows that no hash was written. The full
            // path stays, so the clip still names its source.
            EXPECT_TRUE(
                xml.contains(QStringLiteral("<SoundFile>%1</SoundFile></SoundClip>").arg(c.source)))
                << xml.toStdString();
            EXPECT_TRUE(assets.empty()) << c.source.toStdString();
        }
        // A library item (no asset map) keeps the path as it is.
        EXPECT_TRUE(clipsXml(clips, nullptr, nullptr).contains(c.source));
    }
}

// The source and name are compared with the last clip read, and only when the row expects one;
// rows with a count of 0 leave them empty.
struct ReadCase {
    const char* xml;
    int count;
    int nextId;
    const char* source;
    const char* name;
};

class SoundClipsRead : public testing::TestWithParam<ReadCase> {};

TEST(SoundClipsXml, StartFramesStayOnTheTimeline) {
    const SoundClips clips = readClips(QStringLiteral(
        "<SoundClips><SoundClip id=\"1\" start=\"-40\"><SoundFile>/a.wav</SoundFile></SoundClip>"
        "<SoundClip id=\"2\" start=\"2147483647\"><SoundFile>/b.wav</SoundFile></SoundClip>"
        "<SoundClip id=\"3\" start=\"12\"><SoundFile>/c.wav</SoundFile></SoundClip>"
        "</SoundClips>"));
    ASSERT_EQ(clips.clips.size(), 3u);
    // Start frames outside the timeline are moved to its nearest end and the clip is kept: -40
    // becomes 0 and the largest int becomes maxTotalFrame.
    EXPECT_EQ(clips.clips[0].startFrame, 0);
    EXPECT_EQ(clips.clips[1].startFrame, maxTotalFrame);
    EXPECT_EQ(clips.clips[2].startFrame, 12);
}

TEST_P(SoundClipsRead, KeepsClipsWithAnIdAndASound) {
    const SoundClips clips = readClips(QString::fromUtf8(GetParam().xml));
    // This must be an assertion that stops the test, since back() is called on the list below.
    ASSERT_EQ(int(clips.clips.size()), GetParam().count);
    EXPECT_EQ(clips.nextId, GetParam().nextId);
    if (GetParam().count > 0) {
        EXPECT_EQ(clips.clips.back().soundFile, QString::fromUtf8(GetParam().source));
        EXPECT_EQ(clips.clips.back().displayName, QString::fromUtf8(GetParam().name));
    }
}

// The next id is never below one past the highest id read: a stored 3 with a clip 7 gives 8. At
// the largest int it stays there, as one more would overflow. Ids that are 0, negative or too
// large drop the clip, as does a missing sound. A hash wins over a path as the source, and the
// path's last part, after a slash or a backslash, becomes the name. An unreadable start or volume
// does not cost the clip.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundClipsRead,
    testing::Values(
        ReadCase{"<SoundClips nextId=\"3\"><SoundClip id=\"7\" start=\"2\"><SoundFile>/a/b.wav"
                 "</SoundFile></SoundClip></SoundClips>",
                 1, 8, "/a/b.wav", "b.wav"},
        ReadCase{"<SoundClips><SoundClip id=\"1\"><SoundFile>C:\\Users\\x\\drum.wav</SoundFile>"
                 "</SoundClip></SoundClips>",
                 1, 2, "C:\\Users\\x\\drum.wav", "drum.wav"},
        ReadCase{"<SoundClips><SoundClip id=\"2\"><SoundHash>abc</SoundHash></SoundClip>"
                 "</SoundClips>",
                 1, 3, "zelk-asset:abc", "audio.wav"},
        ReadCase{"<SoundClips nextId=\"x\"><SoundClip id=\"0\"><SoundFile>/a.wav</SoundFile>"
                 "</SoundClip><SoundClip id=\"-2\"><SoundFile>/a.wav</SoundFile></SoundClip>"
                 "<SoundClip id=\"99999999999\"><SoundFile>/a.wav</SoundFile></SoundClip>"
                 "<SoundClip id=\"5\"/><Other id=\"6\"/></SoundClips>",
                 0, 1, "", ""},
        ReadCase{"<SoundClips nextId=\"2147483647\"><SoundClip id=\"2147483647\" start=\"x\">"
                 "<SoundFile>bare.wav</SoundFile><SoundHash>k</SoundHash><Volume>loud</Volume>"
                 "<Mystery><Volume>3</Volume></Mystery></SoundClip></SoundClips>",
                 1, 2147483647, "zelk-asset:k", "bare.wav"}));
