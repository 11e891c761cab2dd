// Build-time tool: turns one icon source (an SVG of the Breeze theme or one of
// our own, both drawn in Breeze's colour scheme) into the resource the program
// loads: the SVG recoloured for the dark theme, or a PNG at 1x and 2x.
//
//   vexlora_iconrender --source S.svg --output NAME.svg [--colours LIST]
//   vexlora_iconrender --source S.svg --output NAME.png --size W[xH] [--colours LIST]
//
// LIST is "scheme=#rrggbb,..." with scheme one of the Breeze scheme names
// (Text, Background, Highlight, PositiveText, NeutralText, NegativeText); it
// replaces that scheme's light-theme colour everywhere in the file, so both
// the style sheet of a Breeze icon and literal colours are covered. Without
// it the source's own colours stay.

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

// The light-theme colours Breeze draws each scheme in (Text has an older one).
struct SchemeColour {
    const char* scheme;
    const char* colour;
};

constexpr SchemeColour breezeScheme[] = {
    {"Text", "#232629"},        {"Text", "#31363b"},         {"Background", "#eff0f1"},
    {"Background", "#fcfcfc"},  {"Highlight", "#3daee9"},    {"PositiveText", "#27ae60"},
    {"NeutralText", "#f67400"}, {"NegativeText", "#da4453"},
};

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "vexlora_iconrender: %s\n", qPrintable(message));
    std::exit(1);
}

QByteArray recolour(const QByteArray& svg, const QString& list) {
    if (list.isEmpty())
        return svg;
    QString text = QString::fromUtf8(svg);
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString scheme = item.section(QLatin1Char('='), 0, 0);
        const QString colour = item.section(QLatin1Char('='), 1);
        if (!QRegularExpression(QStringLiteral("^#[0-9a-fA-F]{6}$")).match(colour).hasMatch())
            fail(QStringLiteral("bad colour in \"%1\"").arg(item));
        bool known = false;
        for (const SchemeColour& entry : breezeScheme) {
            if (scheme != QLatin1String(entry.scheme))
                continue;
            known = true;
            text.replace(QLatin1String(entry.colour), colour, Qt::CaseInsensitive);
        }
        if (!known)
            fail(QStringLiteral("unknown colour scheme \"%1\"").arg(scheme));
    }
    return text.toUtf8();
}

QSize parseSize(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false;
    bool okH = true;
    const int w = parts.value(0).toInt(&okW);
    const int h = parts.size() > 1 ? parts.value(1).toInt(&okH) : w;
    if (!okW || !okH || parts.size() > 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        fail(QStringLiteral("bad size \"%1\"").arg(text));
    return {w, h};
}

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// Renders centred into the box, keeping the drawing's aspect ratio.
QImage render(QSvgRenderer& renderer, QSize box, int scale) {
    QImage image(box * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSizeF drawn = renderer.viewBoxF().size();
    if (drawn.isEmpty())
        drawn = renderer.defaultSize();
    drawn.scale(QSizeF(image.size()), Qt::KeepAspectRatio);
    const QRectF target(
        QPointF((image.width() - drawn.width()) / 2, (image.height() - drawn.height()) / 2), drawn);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    painter.end();
    return image;
}

void writePng(const QString& path, const QImage& image) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1").arg(path));
    QImageWriter writer(&file, "png");
    if (!writer.write(image) || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
}

} // namespace

int main(int argc, char** argv) {
    // Raster painting of paths needs no display, so no GUI application.
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption sourceOption(QStringLiteral("source"), QString(),
                                          QStringLiteral("file"));
    const QCommandLineOption outputOption(QStringLiteral("output"), QString(),
                                          QStringLiteral("file"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QString(), QStringLiteral("WxH"));
    const QCommandLineOption coloursOption(QStringLiteral("colours"), QString(),
                                           QStringLiteral("list"));
    parser.addOptions({sourceOption, outputOption, sizeOption, coloursOption});
    parser.process(app);
    const QString source = parser.value(sourceOption);
    const QString output = parser.value(outputOption);
    if (source.isEmpty() || output.isEmpty())
        fail(QStringLiteral("--source and --output are required"));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(source));
    const QByteArray svg = recolour(in.readAll(), parser.value(coloursOption));
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        fail(QStringLiteral("%1 is not a valid SVG").arg(source));

    if (output.endsWith(QLatin1String(".svg"))) {
        writeFile(output, svg);
        return 0;
    }
    if (!output.endsWith(QLatin1String(".png")))
        fail(QStringLiteral("output %1 is neither .svg nor .png").arg(output));
    if (!parser.isSet(sizeOption))
        fail(QStringLiteral("--size is required for %1").arg(output));
    const QSize box = parseSize(parser.value(sizeOption));
    writePng(output, render(renderer, box, 1));
    QString doubled = output;
    doubled.insert(doubled.size() - 4, QLatin1String("@2x"));
    writePng(doubled, render(renderer, box, 2));
    return 0;
}
