#include "project/ProjectContainer.h"
#include "project/PipedBodyCompressor.h"
#include "project/PipedBodyInflater.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyDevice.h"
#include "project/SceneBodyXml.h"

#include "MemoryCap.h"
#include "TestPaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <zlib.h>

namespace {

QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray pngOf(Qt::GlobalColor color) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray kBody = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><body><Layers><Layer_0><Frames><Frame_0/>"
    "</Frames></Layer_0></Layers></body>");

} // namespace

TEST(ProjectContainer, LaysOutHeaderEntriesAndIndexByteForByte) {
    EXPECT_EQ(writeProjectContainer({}).toHex(),
              QByteArray("5a454c4b00000002000000000000001000000000"));
    const QByteArray two = writeProjectContainer(
        {{QStringLiteral("scene"), "ab", true}, {QStringLiteral("asset/k"), "xyz", false}});
    EXPECT_EQ(two.toHex(),
              QByteArray("5a454c4b000000020000000000000015616278797a000000020000000a0073006300"
                         "65006e006501000000000000001000000000000000020000000e00610073007300"
                         "650074002f006b0000000000000000120000000000000003"));

    QBuffer device;
    device.setData(two);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    QList<ProjectIndexEntry> entries;
    ASSERT_TRUE(readProjectIndex(device, entries));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (ProjectIndexEntry{QStringLiteral("scene"), true, 16, 2}));
    EXPECT_EQ(entries[1], (ProjectIndexEntry{QStringLiteral("asset/k"), false, 18, 3}));
    EXPECT_EQ(readProjectEntry(device, entries[1]), QByteArray("xyz"));
    // "ab" is no compressed body: a flagged entry that does not inflate is empty.
    EXPECT_TRUE(readProjectEntry(device, entries[0]).isEmpty());
}

TEST(ProjectContainer, FailedIndexReadLeavesTheCallersListAlone) {
    QByteArray bytes = writeProjectContainer({{QStringLiteral("scene"), "ab", false}});
    bytes[23] = 3; // the count now claims three entries where one is stored
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    QList<ProjectIndexEntry> entries{{QStringLiteral("kept"), false, 1, 2}};
    EXPECT_FALSE(readProjectIndex(device, entries));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("kept"));
}

TEST(ProjectContainer, InflateHoldsTheStatedSizeToTheData) {
    const QByteArray body(5000, 'x');
    const QByteArray packed = compressSceneBody(body);
    EXPECT_EQ(inflateSceneBody(packed), body);
    EXPECT_TRUE(inflateSceneBody(packed, 4999).isEmpty()); // beyond the cap

    QByteArray understated = packed;
    understated[2] = 0x0f; // 3976 instead of 5000: the stream says more
    understated[3] = char(0x88);
    EXPECT_TRUE(inflateSceneBody(understated).isEmpty());
    QByteArray overstated = packed;
    overstated[2] = 0x14; // 5000 + 256: the stream ends early
    EXPECT_TRUE(inflateSceneBody(overstated).isEmpty());
    EXPECT_TRUE(inflateSceneBody(packed.left(packed.size() - 3)).isEmpty());
    EXPECT_TRUE(inflateSceneBody("abc").isEmpty());
}

// Streams of zlib's own making: every byte counts in the checksum, so a
// changed byte the inflating itself cannot see, or a header zlib would
// refuse, fails the body.
TEST(ProjectContainer, TheChecksumAndHeaderAreHeldAsZlibHoldsThem) {
    QByteArray varied(100003, Qt::Uninitialized);
    quint32 seed = 12345;
    for (char& c : varied) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    // 0xff bytes give the largest sums between reductions.
    const QByteArray ones(70001, char(0xff));
    for (const QByteArray* source : std::initializer_list<const QByteArray*>{&varied, &ones}) {
        for (const qsizetype size : {1, 15, 16, 17, 5551, 5552, 5553, 70001}) {
            const QByteArray body = source->left(size);
            const QByteArray packed = qCompress(body);
            EXPECT_EQ(inflateSceneBody(packed), body) << size;
            for (qsizetype at = packed.size() - 4; at < packed.size(); ++at) {
                QByteArray wrongSum = packed;
                wrongSum[at] = char(wrongSum[at] ^ 0x10);
                EXPECT_TRUE(inflateSceneBody(wrongSum).isEmpty()) << size << " " << at;
            }
        }
    }
    // Varied bytes are stored as they are: one changed inflates all the same.
    QByteArray changedByte = qCompress(varied);
    changedByte[changedByte.size() / 2] = char(changedByte[changedByte.size() / 2] ^ 1);
    EXPECT_TRUE(inflateSceneBody(changedByte).isEmpty());

    const QByteArray packed = qCompress(kBody);
    ASSERT_EQ(inflateSceneBody(packed), kBody);
    const std::pair<char, char> refusedHeaders[] = {
        {0x78, char(0x9d)}, // the check bits wrong
        {0x78, char(0xbb)}, // a preset dictionary
        {char(0x88), 0x1c}, // a window beyond 32 KiB
        {0x77, 0x09},       // not deflate
    };
    for (const auto& [method, flags] : refusedHeaders) {
        QByteArray refused = packed;
        refused[4] = method;
        refused[5] = flags;
        EXPECT_TRUE(inflateSceneBody(refused).isEmpty()) << int(uchar(method)) << int(uchar(flags));
        // Opened, the file is a project whose body is damaged.
        QByteArray file = writeProjectContainer({{QStringLiteral("scene"), refused, true}});
        QBuffer device(&file);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        ProjectLoadState state;
        EXPECT_FALSE(loadProjectData(device, QStringLiteral("/tmp/header.vxproj"), state));
        EXPECT_EQ(state.error, QStringLiteral("The project body is damaged."));
    }
    EXPECT_TRUE(inflateSceneBody(packed.left(5)).isEmpty());
}

// A save compresses its body as it writes it, in blocks on threads: the
// bytes must be a zlib stream of the whole body in qCompress's form, the same
// however the pieces fall and however many threads run, and about as small as
// zlib makes the whole (each block looks back over the one before).
TEST(ProjectContainer, ABodyCompressedInPiecesIsOneStreamOfTheWholeBody) {
    constexpr qsizetype kBlock = PipedBodyCompressor::kBlockBytes;
    QByteArray text;
    for (int i = 0; text.size() < 5 * kBlock; ++i)
        text += "<P0X>" + QByteArray::number(i * 0.37, 'g', 6) + "</P0X>" +
                QByteArray(i % 23, char('a' + i % 26));
    for (const qsizetype size :
         {qsizetype(1), kBlock - 1, kBlock, kBlock + 1, 3 * kBlock, text.size()}) {
        const QByteArray body = text.left(size);
        const QByteArray whole = compressSceneBody(body);
        EXPECT_EQ(qUncompress(whole), body) << size;
        EXPECT_EQ(inflateSceneBody(whole), body) << size;
        EXPECT_LE(whole.size(), qCompress(body).size() * 101 / 100 + 16) << size;
        for (const int threads : {0, 1, 3})
            for (const qsizetype piece : {qsizetype(1), qsizetype(777), kBlock, body.size()}) {
                if (piece == 1 && size > kBlock + 1)
                    continue; // byte by byte only where it crosses a block's end
                PipedBodyCompressor piped(threads);
                for (qsizetype at = 0; at < body.size(); at += piece)
                    piped.add(body.mid(at, piece));
                EXPECT_EQ(piped.finish(), whole) << size << " " << threads << " " << piece;
            }
    }
    for (const int threads : {0, 2}) {
        PipedBodyCompressor nothing(threads);
        nothing.add(QByteArray());
        EXPECT_EQ(nothing.finish(), qCompress(QByteArray())) << threads;
    }
}

namespace {

QString fixture(const char* name) {
    return QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/project/") + QLatin1String(name);
}

// The stated size as the container stores it, then a zlib stream of `text`
// followed by `zeros` zero bytes, deflated piece by piece.
QByteArray compressedBody(const QByteArray& text, qint64 zeros, quint32 stated) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(stated >> (24 - 8 * i));
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const QByteArray block(1 << 20, '\0');
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    const auto pump = [&](const QByteArray& in, qint64 length, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        stream.avail_in = uInt(length);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, flush);
            out.append(chunk.constData(), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    pump(text, text.size(), Z_NO_FLUSH);
    for (qint64 left = zeros; left > 0; left -= block.size())
        pump(block, std::min<qint64>(left, block.size()), Z_NO_FLUSH);
    pump(QByteArray(), 0, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

} // namespace

TEST(ProjectContainer, AStatedSizeTheBytesCannotGiveIsRefusedBeforeAnythingIsAllocated) {
    // 5 bytes that claim 1 GiB: a single compressed byte gives at most 1032.
    QFile file(fixture("inflate_1gib_from_5_bytes.vxproj"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray fiveBytes = file.readAll();
    EXPECT_TRUE(runsWithinMemory(64 << 20, [&] {
        ProjectLoadState state;
        QBuffer device;
        device.setData(fiveBytes);
        device.open(QIODevice::ReadOnly);
        return !loadProjectData(device, QStringLiteral("/tmp/five.vxproj"), state) &&
               inflateSceneBody(fiveBytes).isEmpty();
    }));

    const QByteArray body = kBody + QByteArray(3000, ' ');
    const QByteArray packed = compressSceneBody(body);
    // One byte more than deflate could give from these bytes.
    const qint64 claim = (packed.size() - 10) * 1032 + 1;
    QByteArray claimsTooMuch = packed;
    for (int i = 0; i < 4; ++i)
        claimsTooMuch[i] = char(claim >> (24 - 8 * i));
    EXPECT_TRUE(SceneBodyDevice(claimsTooMuch, ProjectContainerLimits::maxSceneBytes).failed());
    EXPECT_TRUE(inflateSceneBody(claimsTooMuch).isEmpty());
    EXPECT_EQ(inflateSceneBody(packed), body);
}

TEST(ProjectContainer, ABodyInflatingSlowerThanItsStatedSizeNeedsIsRefusedAtOnce) {
    // Varied text packs a few times at most. Stating the size its bytes could
    // give at the best ratio passes the first check; it must not then be
    // inflated whole (minutes for a large body) before it is refused.
    QByteArray text = kBody;
    for (int i = 0; i < 100000; ++i)
        text += QByteArray::number(qint64(i) * 7919 % 100003) + ' ';
    const QByteArray packed = compressSceneBody(text);
    ASSERT_GT(packed.size(), 100000);
    const qint64 claim = (packed.size() - 10) * 1032;
    QByteArray claimed = packed;
    for (int i = 0; i < 4; ++i)
        claimed[i] = char(claim >> (24 - 8 * i));
    SceneBodyDevice body(claimed, ProjectContainerLimits::maxSceneBytes);
    ASSERT_FALSE(body.failed()) << "the stated size alone is one the bytes could give";
    qint64 delivered = 0;
    char chunk[16384];
    for (qint64 n; (n = body.read(chunk, sizeof chunk)) > 0;)
        delivered += n;
    EXPECT_TRUE(body.failed());
    EXPECT_LT(delivered, 64 * 1024) << "refused within the first pieces";
    EXPECT_EQ(inflateSceneBody(packed), text) << "the true size reads whole";
}

TEST(ProjectContainer, TheBodyIsReadAsItInflatesSoMemoryFollowsTheScene) {
    // A 256 MiB body whose XML breaks after its first bytes: the reader
    // stops there, and neither the stated size nor the rest is ever held.
    const qint64 zeros = qint64(256) << 20;
    const QByteArray broken =
        compressedBody("<?xml version=\"1.0\"?><body>", zeros, quint32(zeros + 27));
    ASSERT_LT(broken.size(), 1 << 20);
    ASSERT_FALSE(SceneBodyDevice(broken, ProjectContainerLimits::maxSceneBytes).failed())
        << "the stated size is one the bytes can give";
    EXPECT_TRUE(runsWithinMemory(96 << 20, [&] {
        SceneBodyDevice body(broken, ProjectContainerLimits::maxSceneBytes);
        ProjectLoadState state;
        return !readSceneBodyXml(body, state) &&
               state.error.contains(QLatin1String("could not be read"));
    }));

    // A whole scene read through the device, and the same stream cut short
    // or running past its size, which ends in whole XML all the same.
    const QByteArray packed = compressSceneBody(kBody);
    const QList<std::pair<QByteArray, bool>> cases{
        {packed, true},
        {packed.left(packed.size() - 4), false}, // the checksum cut off
        {[&] {
             QByteArray understated = packed;
             understated[3] = char(packed[3] - 1);
             return understated;
         }(),
         false}};
    for (const auto& [bytes, whole] : cases) {
        const QString path = QStringLiteral("/tmp/plain.vxproj");
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        ProjectLoadState state;
        EXPECT_EQ(loadProjectData(device, path, state), whole) << state.error.toStdString();
        EXPECT_EQ(state.error.isEmpty(), whole);
    }
}

// The open inflates on a thread of its own, taking the checksum as it hands
// the bytes on: every byte must arrive, in order, by either way the reader
// takes them, a wrong checksum or a cut stream must fail the same, and a
// piece is vouched to be plain text exactly when it is.
TEST(ProjectContainer, APipedBodyGivesEveryByteAndHoldsItsChecksum) {
    QByteArray text;
    for (int i = 0; text.size() < (3 << 20) + 17; ++i)
        text += "<P0X>" + QByteArray::number(i * 0.37, 'g', 6) + "</P0X>" +
                QByteArray(i % 23, char('a' + i % 26));
    QByteArray varied(1 << 20, Qt::Uninitialized);
    quint32 seed = 777;
    for (char& c : varied) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    // One byte that is not plain text, far into the body.
    QByteArray oneAccent = text.left(2 << 20);
    oneAccent[1500001] = char(0xe9);
    QByteArray oneTab = text.left(2 << 20);
    oneTab[1700001] = '\t';
    const auto isPlain = [](const QByteArray& bytes) {
        return std::all_of(bytes.cbegin(), bytes.cend(),
                           [](char c) { return uchar(c) >= 0x20 && uchar(c) < 0x80; });
    };
    const auto readWhole = [&](const QByteArray& packed, bool byPieces, bool& failed) {
        PipedBodyInflater body(
            std::make_unique<SceneBodyDevice>(packed, ProjectContainerLimits::maxSceneBytes));
        QByteArray out;
        QByteArray piece;
        bool plain = false;
        if (byPieces) {
            while (body.takePiece(piece, plain)) {
                EXPECT_EQ(plain, isPlain(piece)) << out.size();
                out += piece;
            }
        } else {
            // Small reads leave the thread time to run ahead.
            char chunk[4093];
            for (qint64 n; (n = body.read(chunk, sizeof chunk)) > 0;)
                out.append(chunk, n);
        }
        failed = body.failed();
        return out;
    };
    const QList<QByteArray> bodies{text.left(1),
                                   text.left(100003),
                                   text.left(1 << 19),
                                   text.left((1 << 19) + 1),
                                   text.left((3 << 20) + 17),
                                   varied.left((1 << 20) - 3),
                                   oneAccent,
                                   oneTab};
    for (const QByteArray& body : bodies) {
        const QByteArray packed = compressSceneBody(body);
        for (const bool byPieces : {true, false}) {
            bool failed = true;
            EXPECT_EQ(readWhole(packed, byPieces, failed), body) << body.size() << byPieces;
            EXPECT_FALSE(failed) << body.size() << " " << byPieces;
            QByteArray wrongSum = packed;
            wrongSum[wrongSum.size() - 2] = char(wrongSum[wrongSum.size() - 2] ^ 0x04);
            readWhole(wrongSum, byPieces, failed);
            EXPECT_TRUE(failed) << body.size() << " " << byPieces;
            readWhole(packed.left(packed.size() - 5), byPieces, failed);
            EXPECT_TRUE(failed) << body.size() << " " << byPieces;
        }
    }
}

namespace {

QByteArray withStatedSize(QByteArray packed, qint64 size) {
    for (int i = 0; i < 4; ++i)
        packed[i] = char(size >> (24 - 8 * i));
    return packed;
}

QByteArray withByteChanged(QByteArray packed, qsizetype at) {
    packed[at] = char(packed[at] ^ 0x20);
    return packed;
}

bool opens(const QByteArray& scene, QString& error) {
    QByteArray file = writeProjectContainer({{QStringLiteral("scene"), scene, true}});
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    ProjectLoadState state;
    const bool opened = loadProjectData(device, QStringLiteral("/tmp/rest.vxproj"), state);
    error = state.error;
    return opened;
}

} // namespace

// Past the first piece of a large body, libdeflate inflates it up to the
// ends of its writer's pieces (blocks ending on a byte), each in one call
// with the window before; a stream of zlib's own, without such ends, goes
// back to zlib's pieces. Every byte must arrive, however large the pieces
// asked for, and a size stated wrongly, a bad checksum, a byte changed or
// lost late in the stream must fail the open as zlib's pieces fail it.
TEST(ProjectContainer, LibdeflatesPiecesFailAsZlibsDo) {
    QByteArray varied = kBody.chopped(7) + "<Notes>";
    for (int i = 0; varied.size() < (3 << 20); ++i)
        varied += "<V>" + QByteArray::number(qint64(i) * 7919 % 100003) + "</V>";
    varied += "</Notes></body>";
    QByteArray tight = kBody.chopped(7) + "<Notes>";
    while (tight.size() < (2 << 20))
        tight += "<V>17</V>";
    tight += "</Notes></body>";
    // A stream whose blocks end on a byte in its first half only, with a run
    // of empty blocks early on: pieces of no bytes, and zlib taking up the
    // rest where libdeflate's pieces stop.
    const auto endsInFirstHalf = [](const QByteArray& text) {
        QByteArray out = withStatedSize(QByteArray(4, '\0'), text.size());
        z_stream stream{};
        deflateInit(&stream, Z_DEFAULT_COMPRESSION);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qsizetype at = 0; at < text.size(); at += 100000) {
            const bool end = at + 100000 >= text.size();
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData() + at));
            stream.avail_in = uInt(std::min<qsizetype>(100000, text.size() - at));
            do {
                stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
                stream.avail_out = uInt(chunk.size());
                deflate(&stream, end ? Z_FINISH : at < text.size() / 2 ? Z_SYNC_FLUSH : Z_NO_FLUSH);
                out.append(chunk.constData(), chunk.size() - stream.avail_out);
            } while (stream.avail_out == 0);
            // Empty stored blocks, each on a byte after the flush before.
            for (int i = 0; at == 200000 && i < 40000; ++i)
                out.append("\0\0\0\xff\xff", 5);
        }
        deflateEnd(&stream);
        return out;
    };
    const std::tuple<QByteArray, QByteArray, const char*> cases[] = {
        {varied, compressSceneBody(varied), "ours"},
        {varied, qCompress(varied, 9), "zlib's"},
        {varied, endsInFirstHalf(varied), "ends in its first half"},
        {tight, compressSceneBody(tight), "ours, packed tight"}};
    for (const auto& [text, packed, writer] : cases) {
        // Pieces smaller and larger than the writer's.
        for (const qsizetype size : {qsizetype(50000), qsizetype(512 * 1024)}) {
            SceneBodyDevice body(packed, ProjectContainerLimits::maxSceneBytes);
            QByteArray piece(size, Qt::Uninitialized);
            QByteArray scratch(size, Qt::Uninitialized);
            QByteArray out;
            bool plain = false;
            for (qint64 n; (n = body.readPiece(piece.data(), size, scratch.data(), plain)) > 0;) {
                EXPECT_TRUE(plain) << writer;
                out.append(piece.constData(), n);
            }
            EXPECT_FALSE(body.failed()) << writer << " " << size;
            EXPECT_EQ(out, text) << writer << " " << size;
        }
        QString error;
        EXPECT_TRUE(opens(packed, error)) << writer << " " << error.toStdString();
        const qsizetype late = packed.size() * 9 / 10;
        const std::pair<QByteArray, const char*> damaged[] = {
            {withStatedSize(packed, text.size() + 1), "stated a byte more"},
            {withStatedSize(packed, text.size() - 1), "stated a byte less"},
            {withStatedSize(packed, text.size() + (1 << 20)), "stated a MiB more"},
            {withByteChanged(packed, packed.size() - 2), "the checksum changed"},
            {withByteChanged(packed, late), "a byte changed late"},
            {packed.left(late), "cut late"},
            {packed.left(packed.size() - 4), "the checksum cut off"},
        };
        for (const auto& [bytes, what] : damaged) {
            EXPECT_FALSE(opens(bytes, error)) << writer << " " << what;
            EXPECT_EQ(error, QStringLiteral("The project body is damaged."))
                << writer << " " << what;
        }
    }
}

// A file that states far more than its bytes give, yet no more than deflate's
// best ratio could give from them, passes the first check and goes into
// libdeflate's pieces: it must fail as zlib fails it, holding no more than a
// few pieces, never the size it states.
TEST(ProjectContainer, ABodyStatedFarBeyondWhatItGivesFailsWithinMemory) {
    QByteArray body = kBody.chopped(7);
    while (body.size() < 200 * 1024)
        body += "<V>17</V>";
    quint32 seed = 99;
    while (body.size() < (2 << 20)) {
        seed = seed * 1664525u + 1013904223u;
        body += char(seed >> 24);
    }
    const QByteArray packed = compressSceneBody(body);
    const qint64 stated =
        std::min<qint64>(ProjectContainerLimits::maxSceneBytes, (packed.size() - 10) * 1032);
    ASSERT_GT(stated, qint64(512) << 20);
    const QByteArray claimed = withStatedSize(packed, stated);
    ASSERT_FALSE(SceneBodyDevice(claimed, ProjectContainerLimits::maxSceneBytes).failed())
        << "the stated size is one the bytes could give";
    EXPECT_TRUE(runsWithinMemory(128 << 20, [&] {
        QString error;
        return !opens(claimed, error) && error == QStringLiteral("The project body is damaged.");
    }));
}

TEST(ProjectContainer, ThumbnailsNamingOneHugePictureStayWithinOneBudget) {
    // Twelve thumbnails name one tiny GIF that declares 8192 × 8000 pixels.
    EXPECT_TRUE(runsWithinMemory(256 << 20, [] {
        ProjectLoadState state;
        return loadProjectFile(fixture("thumbs_gif_12.vxproj"), state) && state.thumbnails.empty();
    }));
}

TEST(ProjectContainer, MediaTheBodyNamesButTheFileLacksAreNamed) {
    ProjectLoadState whole;
    ASSERT_TRUE(
        loadProjectFile(QStringLiteral(VEXLORA_TEST_DATA_DIR "/project/effects.vxproj"), whole));
    EXPECT_FALSE(whole.missing.any());

    // The same file with one bit of its index count flipped (12 to 4).
    ProjectLoadState damaged;
    ASSERT_TRUE(loadProjectFile(fixture("damaged_index_drops_media.vxproj"), damaged));
    EXPECT_EQ(damaged.missing.images.size(), 2u);
    EXPECT_EQ(damaged.missing.sounds.size(), 1u);
    EXPECT_EQ(damaged.missing.sprites.size(), 1u);
    EXPECT_EQ(describeMissingAssets(damaged.missing),
              QStringLiteral("2 images, 1 sound, 1 particle sprite"));
}

TEST(ProjectContainer, AssetsAreStoredOnceUnderTheirKeyInKeyOrder) {
    AssetMap assets;
    const QString soundKey = addProjectAsset(assets, "RIFF sound");
    EXPECT_EQ(addProjectAsset(assets, "RIFF sound"), soundKey);
    const QString otherKey = addProjectAsset(assets, "abc");
    EXPECT_EQ(otherKey, QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(assets.size(), 2u);

    QList<ProjectEntry> entries{{QStringLiteral("scene"), compressSceneBody(kBody), true}};
    for (const auto& [key, bytes] : assets)
        entries.append({QStringLiteral("asset/") + key, bytes, false});
    // A key that does not name its bytes, and names that are not keys, never enter the map.
    entries.append(
        {QStringLiteral("asset/") + otherKey.left(39) + QLatin1Char('0'), "forged", false});
    entries.append({QStringLiteral("asset/") + soundKey.toUpper(), "RIFF sound", false});
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("a.vxproj"), writeProjectContainer(entries));

    AssetMap read;
    EXPECT_EQ(readProjectSceneBytes(path, &read), kBody);
    EXPECT_EQ(read, assets);
    EXPECT_EQ(readProjectAsset(path, soundKey), QByteArray("RIFF sound"));
    EXPECT_EQ(readProjectAssetBase64(path, otherKey), QStringLiteral("YWJj"));
    EXPECT_TRUE(readProjectAsset(path, QStringLiteral("../x")).isEmpty());
}

TEST(ProjectContainer, CoverAndPreviewReelStopAtTheFirstMissingNumber) {
    QTemporaryDir dir;
    const QString path = writeTemp(
        dir, QStringLiteral("reel.vxproj"),
        writeProjectContainer({{QStringLiteral("scene"), compressSceneBody(kBody), true},
                               {QStringLiteral("cover"), pngOf(Qt::red), false},
                               {QStringLiteral("previewReel/0"), pngOf(Qt::green), false},
                               {QStringLiteral("previewReel/2"), pngOf(Qt::blue), false}}));
    const QPixmap cover = readProjectCover(path);
    ASSERT_FALSE(cover.isNull());
    EXPECT_EQ(cover.toImage().pixelColor(0, 0), QColor(Qt::red));
    const QList<QImage> reel = readProjectPreviewReel(path, 10);
    ASSERT_EQ(reel.size(), 1);
    EXPECT_EQ(reel[0].pixelColor(1, 1), QColor(Qt::green));
    EXPECT_TRUE(readProjectPreviewReel(path, 0).isEmpty());
    EXPECT_TRUE(isValidProjectFile(path));
    EXPECT_FALSE(isValidProjectFile(dir.filePath(QStringLiteral("missing.vxproj"))));
}

// One committed file per kind of damage; the same files seed the fuzzer.
struct HostileCase {
    const char* file;
    bool index; // readProjectIndex accepts the file
    bool opens; // loadProjectFile gives a scene
};

class HostileContainer : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileContainer, ReadsOrFailsWithAReason) {
    const QString path =
        QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/project/") + QLatin1String(GetParam().file);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<ProjectIndexEntry> entries;
    EXPECT_EQ(readProjectIndex(file, entries), GetParam().index);

    ProjectLoadState state;
    EXPECT_EQ(loadProjectFile(path, state), GetParam().opens) << state.error.toStdString();
    EXPECT_EQ(state.error.isEmpty(), GetParam().opens);
    EXPECT_TRUE(state.assets.empty());
    if (GetParam().opens) {
        ASSERT_EQ(state.layers.size(), 1u);
        EXPECT_EQ(state.layers[0].frames.count(0), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileContainer,
                         testing::Values(HostileCase{"bad_tag.vxproj", false, false},
                                         HostileCase{"version_3.vxproj", false, false},
                                         HostileCase{"count_2147483647.vxproj", false, false},
                                         HostileCase{"entry_past_end.vxproj", false, false},
                                         HostileCase{"negative_size.vxproj", false, false},
                                         HostileCase{"truncated_index.vxproj", false, false},
                                         HostileCase{"stated_4gib_body.vxproj", true, false},
                                         HostileCase{"plain_body.vxproj", false, true},
                                         HostileCase{"compressed_only_body.vxproj", false, true},
                                         HostileCase{"name_dotdot.vxproj", true, true},
                                         HostileCase{"media_hostile_body.xml", false, false},
                                         HostileCase{"effects_hostile_body.xml", false, true},
                                         HostileCase{"effects_oversized.vxproj", true, true},
                                         HostileCase{"inflate_1gib_from_5_bytes.vxproj", false,
                                                     false},
                                         HostileCase{"thumbs_gif_12.vxproj", true, true}));

// Every file of the fuzzer's corpus, hostile files and writer seeds alike,
// goes through the reader without crashing.
TEST(HostileContainer, FuzzCorpusReplays) {
    const QDir corpus(QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/project"));
    const QStringList files = corpus.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ProjectLoadState state;
        if (!loadProjectData(file, corpus.filePath(name), state)) {
            EXPECT_FALSE(state.error.isEmpty()) << name.toStdString();
        }
    }
}
