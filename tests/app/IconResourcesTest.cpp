/*
 * Compares the compiled resources with two lists taken from the source tree: the names written in
 * the code and the rows of the icon table. The loading tests gather their failures in a list and
 * check it once at the end, so one run reports every bad name. The tone test renders each icon and
 * measures which share of its solid pixels lies near the theme's colours. The last test asks a
 * styled button for its disabled icon and compares lightness.
 */
#include "IconResources.h"

#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QSvgRenderer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Why a resource fails to load, or empty when it loads as what its name says.
QString loadFailure(const QString& name) {
    QFile file(name);
    if (!file.exists())
        return QStringLiteral("missing");
    if (file.size() <= 0)
        return QStringLiteral("empty");
    if (name.endsWith(QLatin1String(".svg"))) {
        if (!QSvgRenderer(name).isValid())
            return QStringLiteral("not a valid SVG");
    } else if (name.endsWith(QLatin1String(".png"))) {
        const QPixmap pixmap(name);
        if (pixmap.isNull() || pixmap.size().isEmpty())
            return QStringLiteral("not a loadable image");
    } else {
        // Other kinds of file, such as style sheets, only have to exist and hold something.
        return {};
    }
    // QIcon loads an SVG through its icon engine plugin, not through the renderer used above, so a
    // valid SVG can still give an empty icon when that plugin is absent.
    const QPixmap iconPixmap = QIcon(name).pixmap(22, 22);
    if (iconPixmap.isNull() || iconPixmap.size().isEmpty())
        return QStringLiteral("gives no icon");
    return {};
}

QStringList compiledResources() {
    QStringList names;
    // The iterator returns full paths with the ":/Resources" prefix, in the same form as the names
    // found in the code.
    QDirIterator it(QStringLiteral(":/Resources"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(it.next());
    return names;
}

QImage renderedAt(const QString& name, int size) {
    if (name.endsWith(QLatin1String(".png"))) {
        QString doubled = name;
        return QImage(doubled.insert(doubled.size() - 4, QLatin1String("@2x")));
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill they could be counted as part of the
    // icon.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(name).render(&painter);
    return image;
}

// The three channel differences are summed: for (208, 208, 208), a grey of 190 is near with 54,
// while 188 reaches 60 and is not.
bool near(QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
               std::abs(qBlue(pixel) - colour.blue()) <
           60;
}

// Shares of the clearly opaque pixels near the first colour and near any.
std::pair<double, double> sharesNear(const QImage& image, const QList<QColor>& colours) {
    // The first colour is also among those tested for the second share, so that share is never the
    // smaller one. The list must not be empty. Pixels below alpha 250 are left out, which drops
    // the soft edges of shapes.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    int nearFirst = 0;
    int nearAny = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) < 250)
                continue;
            ++opaque;
            nearFirst += near(pixel, colours.first());
            nearAny += std::any_of(colours.begin(), colours.end(),
                                   [pixel](const QColor& c) { return near(pixel, c); });
        }
    }
    // An image that failed to load has no pixels and ends here too; its zero shares then fail the
    // tone test.
    if (opaque == 0)
        return {0.0, 0.0};
    return {double(nearFirst) / opaque, double(nearAny) / opaque};
}

} // namespace

// A name the code loads must be compiled in: a new reference without its
// file fails here.
TEST(IconResources, everyNameInTheCodeLoads) {
    const QStringList names = resourceNamesInCode();
    // An empty scan would otherwise pass without having checked a single name.
    ASSERT_FALSE(names.isEmpty());
    const QStringList compiled = compiledResources();
    QStringList failures;
    for (const QString& name : names) {
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir(name).exists() || QDir(name).isEmpty())
                failures.append(name + QStringLiteral(": no such folder"));
        } else if (name.contains(QLatin1Char('%'))) {
            // "layer%1.png": some compiled name must fit the pattern.
            QString pattern = QRegularExpression::escape(name);
            // Escaping turns "layer%1.png" into "layer\%1\.png"; the backslash, percent sign and
            // digit are then replaced, giving "layer[^/]+\.png". A placeholder stands for at least
            // one character and does not reach into a subfolder.
            pattern.replace(QRegularExpression(QStringLiteral("\\\\%\\d")),
                            QStringLiteral("[^/]+"));
            // Without the anchors, a longer compiled name that merely contains the pattern would
            // count as a fit.
            const QRegularExpression fits(QLatin1Char('^') + pattern + QLatin1Char('$'));
            if (compiled.filter(fits).isEmpty())
                failures.append(name + QStringLiteral(": nothing compiled in fits"));
        } else if (const QString failure = loadFailure(name); !failure.isEmpty()) {
            failures.append(name + QStringLiteral(": ") + failure);
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(IconResources, everyTableEntryIsCompiledInAtItsSize) {
    const QVector<IconEntry> table = iconTable();
    // iconTable returns nothing when the CSV cannot be opened, and the loop below would then pass
    // with no work done.
    ASSERT_GT(table.size(), 100);
    QSet<QString> seen;
    QStringList failures;
    for (const IconEntry& entry : table) {
        const QString name = QStringLiteral(":/Resources/") + entry.name;
        if (seen.contains(entry.name))
            failures.append(entry.name + QStringLiteral(": listed twice"));
        seen.insert(entry.name);
        if (const QString failure = loadFailure(name); !failure.isEmpty()) {
            failures.append(entry.name + QStringLiteral(": ") + failure);
            continue;
        }
        if (!entry.name.endsWith(QLatin1String(".png")))
            continue;
        QString doubled = name;
        doubled.insert(doubled.size() - 4, QLatin1String("@2x"));
        // An entry of 22x22 needs a file of 22x22 and an @2x file of 44x44. A missing @2x file
        // loads as a null image, whose size does not match, so it is reported here.
        if (QImage(name).size() != entry.size || QImage(doubled).size() != entry.size * 2)
            failures.append(entry.name + QStringLiteral(": not rendered at 1x and 2x"));
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Breeze draws for a light theme; every icon must come out in the dark
// theme's colours, never in Breeze's dark ink.
TEST(IconResources, iconsAreDrawnInTheirToneOfTheDarkTheme) {
    const QColor accent(0xa8, 0x6a, 0xdd);
    const QColor positive(0x5f, 0xb7, 0x60);
    const QColor warning(0xe8, 0xc5, 0x47);
    const QColor negative(0xe0, 0x55, 0x61);
    const QColor background(0x30, 0x30, 0x30);
    const QColor dimmed(0x6e, 0x6e, 0x6e);
    // The first colour of each list is the tone itself, which sharesNear measures separately; the
    // others may appear beside it. The disabled tone admits no state colours, so a disabled icon
    // in bright green fails.
    const QHash<QString, QList<QColor>> tones{
        {QStringLiteral("icon"),
         {QColor(0xd0, 0xd0, 0xd0), accent, positive, warning, negative, background}},
        {QStringLiteral("disabled"), {dimmed, background}},
        {QStringLiteral("accent"), {accent, positive, warning, negative, background}},
        {QStringLiteral("positive"), {positive, accent, warning, negative, background}},
        {QStringLiteral("warning"), {warning, accent, positive, negative, background}},
        {QStringLiteral("negative"), {negative, accent, positive, warning, background}},
    };
    QStringList failures;
    for (const IconEntry& entry : iconTable()) {
        if (entry.tone == QLatin1String("original"))
            continue;
        // A tone without a list would hand sharesNear an empty one, whose first() is not allowed,
        // so the test stops here.
        ASSERT_TRUE(tones.contains(entry.tone)) << entry.name.toStdString();
        const QImage image = renderedAt(QStringLiteral(":/Resources/") + entry.name, 64);
        // Breeze draws some icons wholly in a state colour (a red bin, a
        // highlighted shape); any other tone must show.
        const auto [inTone, inTheme] = sharesNear(image, tones.value(entry.tone));
        // Of 1000 solid pixels in a warning icon, 400 near the warning colour and 550 near the
        // others give 0.4 and 0.95, which passes. With only 250 near the warning colour it fails,
        // whatever the rest.
        const double toneNeeded = entry.tone == QLatin1String("icon") ? 0.0 : 0.3;
        if (inTone < toneNeeded || inTheme < 0.9)
            failures.append(QStringLiteral("%1: %2 in its tone, %3 in the theme's colours")
                                .arg(entry.name)
                                .arg(inTone)
                                .arg(inTheme));
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Qt makes the disabled form of an icon from the application's palette; the
// light icon colour must come out darker, never lighter.
TEST(IconResources, disabledIconsAreDimmedUnderTheDarkTheme) {
    QFile qss(QStringLiteral(":/Resources/Dark.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    QToolButton button;
    button.setStyleSheet(QString::fromUtf8(qss.readAll()));
    button.setIcon(QIcon(QStringLiteral(":/Resources/play.svg")));
    button.setIconSize(QSize(22, 22));
    button.resize(28, 28);
    // The button is never shown, so the style sheet has to be applied to it explicitly before its
    // palette is read.
    button.ensurePolished();

    const auto iconLightness = [&button](bool enabled) {
        // Must come before initFrom, which copies the button's palette and enabled state into the
        // option that the style works from.
        button.setEnabled(enabled);
        QStyleOptionToolButton option;
        option.initFrom(&button);
        const QPixmap normal = button.icon().pixmap(22, 22);
        const QPixmap shown =
            enabled ? normal
                    : button.style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
        return meanOpaqueColour(shown.toImage()).lightness();
    };
    const int enabled = iconLightness(true);
    const int disabled = iconLightness(false);
    // The first check makes sure the icon starts out light, so that the second means something:
    // from a lightness of 208, the disabled form must come out below 188.
    EXPECT_GT(enabled, 180);
    EXPECT_LT(disabled, enabled - 20);
}
