/*
 * Opens the about box through its command and checks what it shows, then checks the table of
 * component licences against the libraries the build links. In the first two tests a function put
 * in answer runs while the box is open and copies what it finds into locals of the test; most
 * checks follow once trigger returns, so answer has to be set before the trigger. The last test
 * uses no window: it compares componentLicenses() with the linked-library list in both directions.
 */
#include "ShellTest.h"

#include "DarkLook.h"
#include "LinkedLibraries.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "core/Commands.h"
#include "panels/AboutPopup.h"
#include "panels/ComponentLicenses.h"
#include "widgets/DesktopLinks.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using AboutBoxTest = ShellTest;

TEST_F(AboutBoxTest, TheLicencePageShowsEachLinkedComponentWithItsText) {
    // Filled by the opener below, which holds it by reference; the opener is taken out again
    // before this list goes out of scope.
    QList<QUrl> opened;
    setUrlOpener([&opened](const QUrl& url) {
        opened.append(url);
        // False reports that the address could not be opened, which makes the click go on to its
        // second form. One click therefore records two addresses, as the size check further down
        // expects.
        return false;
    });
    QString title;
    QString version;
    QStringList pages;
    // The function returns an int, so gtest's ASSERT macros, which return without a value, do not
    // compile in here. Findings are carried out in the locals and asserted after the trigger.
    answer = [&](QDialog& dialog) {
        auto& about = static_cast<AboutPopup&>(dialog);
        // Shown before anything is measured or grabbed, so that the list's width and the pictures
        // come from a laid-out box.
        about.show();
        title = dialog.windowTitle();
        // Without the label, version stays empty and the startsWith check below fails, instead of
        // a null pointer being read here.
        if (const auto* label = dialog.findChild<QLabel*>(QStringLiteral("aboutVersion")))
            version = label->text();
        auto* tabs = dialog.findChild<QTabWidget*>();
        EXPECT_EQ(tabs->currentIndex(), 0);
        about.grab().save(QDir(pictureFolder()).filePath(QStringLiteral("about.png")));
        for (QPushButton* link : dialog.findChildren<QPushButton*>()) {
            if (link->text() == QStringLiteral("Vexlora License"))
                link->click();
        }
        tabs->setCurrentIndex(1);
        // The first licence is already selected when the page opens, so its text can be read
        // without choosing a row.
        EXPECT_EQ(about.licenseList()->currentItem()->text(), QStringLiteral("Qt 6"));
        pages.append(about.licenseView()->toPlainText());
        about.grab().save(QDir(pictureFolder()).filePath(QStringLiteral("about-licenses.png")));
        about.licenseList()->setCurrentRow(1);
        pages.append(about.licenseView()->toPlainText());
        EXPECT_LE(about.licenseList()->width(), 220);
        const QList<QListWidgetItem*> rubberBand =
            about.licenseList()->findItems(QStringLiteral("Rubber Band Library"), Qt::MatchExactly);
        // If the row is missing, first() is not called on an empty list; pages then holds two
        // texts instead of three and the size check after the trigger reports it.
        if (!rubberBand.isEmpty()) {
            about.licenseList()->setCurrentItem(rubberBand.first());
            pages.append(about.licenseView()->toPlainText());
            about.grab().save(
                QDir(pictureFolder()).filePath(QStringLiteral("about-rubberband.png")));
        }
        return 0;
    };
    Commands::instance()->find(QStringLiteral("about"))->trigger();
    // Taken out before the checks, since a failing ASSERT returns from the test at once and would
    // leave an opener that refers to a dead list.
    setUrlOpener(nullptr);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("AboutPopup")});
    EXPECT_EQ(title, QStringLiteral("About Vexlora"));
    EXPECT_TRUE(version.startsWith(QStringLiteral("Vexlora 2.2.5")));
    EXPECT_FALSE(version.contains(QStringLiteral("All rights reserved"))) << "it is free software";
    ASSERT_EQ(opened.size(), 2) << "the file, then the path as a plain address";
    // toLocalFile is empty for an address that is not a file URL, so this also proves that the
    // file form was tried first.
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/doc/LICENSE/LICENSE.txt")));
    // The files the two links open lie beside the program.
    const QDir licenses(
        QFileInfo(QStringLiteral(VEXLORA_PROGRAM)).dir().filePath(QStringLiteral("doc/LICENSE")));
    EXPECT_TRUE(licenses.exists(QStringLiteral("LICENSE.txt")));
    EXPECT_TRUE(licenses.exists(QStringLiteral("rubberband.txt")));

    // Stops the test here on a wrong count, because the lines below index pages up to 2.
    ASSERT_EQ(pages.size(), 3) << "a row for the linked Rubber Band library";
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Homepage: https://www.qt.io/")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Note: Qt is dynamically linked")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
    EXPECT_TRUE(pages[1].startsWith(QStringLiteral("Box2D")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Note:")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("GNU GENERAL PUBLIC LICENSE")))
        << "Debian's copyright file, followed by the licence it names";
    // The box made at the first opening stays for the next.
    EXPECT_NE(window->findChild<AboutPopup*>(), nullptr);
}

// On the program's dark look the homepage link reads on the page's ground.
TEST_F(AboutBoxTest, TheLicencePageLinkReadsOnTheDarkLook) {
    // Lives to the end of the test, so the box is opened, painted and grabbed while the look is in
    // place.
    const DarkLook look;
    QColor link;
    QColor ground;
    int linkPixels = 0;
    answer = [&](QDialog& dialog) {
        auto& about = static_cast<AboutPopup&>(dialog);
        about.show();
        dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
        // Rich text takes its link colour as it is read: the page is read again.
        about.licenseList()->setCurrentRow(1);
        // Row 0 was left for row 1 just above because setting the row that is already current
        // signals no change and would not load the page again. Coming back shows the page with the
        // Qt homepage link.
        about.licenseList()->setCurrentRow(0);
        QCoreApplication::processEvents();
        const QImage shown = about.licenseView()->viewport()->grab().toImage();
        about.grab().save(
            QDir(pictureFolder()).filePath(QStringLiteral("about-licenses-dark.png")));
        link = about.licenseView()->palette().color(QPalette::Link);
        // A point 4 pixels in from the top right corner of the page, taken as the plain ground
        // behind the text.
        ground = shown.pixelColor(shown.width() - 4, 4);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor at = shown.pixelColor(x, y);
                // Adds 1 for a pixel whose three channel differences sum to less than 30, so
                // softened glyph edges still count. Differences of 5, 10 and 4 make 19 and count;
                // 10, 10 and 10 make 30 and do not.
                linkPixels += std::abs(at.red() - link.red()) +
                                  std::abs(at.green() - link.green()) +
                                  std::abs(at.blue() - link.blue()) <
                              30;
            }
        return 0;
    };
    Commands::instance()->find(QStringLiteral("about"))->trigger();
    EXPECT_GT(linkPixels, 20) << "the homepage is drawn in the link colour";
    // The contrast is computed from the palette's link colour, not from the picture; the pixel
    // count above is what ties that colour to the drawn text.
    EXPECT_GE(contrastRatio(link, ground), 4.5)
        << link.name().toStdString() << " on " << ground.name().toStdString();
}

// The rows are checked against what the build links, so a library added to
// the link line without a row, or a row left behind, fails here.
TEST(ComponentLicenses, EveryLinkedLibraryHasARowAndEveryRowIsLinkedOrSaysHowItShips) {
    // Text found in a link item's name, and the row that covers it.
    const std::vector<std::pair<QString, QString>> covers = {
        {"Qt6::", "Qt 6"},
        {"polyclipping", "Clipper (polyclipping)"},
        {"GLU", "Mesa GLU"},
        {"ZLIB", "zlib"},
        {"LIBDEFLATE", "libdeflate"},
        {"gmp", "GMP"},
        {"box2d", "Box2D"},
        {"gstreamer", "GStreamer"},
        {"gobject", "GLib"},
        {"glib", "GLib"},
        {"RUBBERBAND", "Rubber Band Library"},
        {"mpg123", "mpg123"},
        {"gif", "giflib"},
        {"opencv", "OpenCV"},
        {"turbojpeg", "libjpeg-turbo"},
        {"LIBZIP", "libzip"},
        {"TinyGLTF", "tinygltf"},
        {"sphinx", "PocketSphinx"},
        {"soxr", "libsoxr"},
        {"X11", "libX11"},
    };
    // Rows of what is not on the link line: header-only code, libraries
    // loaded when first used, files compiled in, and what a library brings.
    const QStringList unlinked = {"CGAL",   "Eigen", "FFmpeg",       "SDL2", "libgphoto2",
                                  "LibRaw", "Inter", "Breeze Icons", "stb"};
    QStringList rows;
    for (const ComponentLicense& component : componentLicenses()) {
        rows << component.name;
        QFile text(component.licenseResource);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << component.licenseResource.toStdString();
        // An empty or cut-down resource opens without error, so the size is checked as well.
        EXPECT_GT(text.size(), 500) << component.name.toStdString();
        EXPECT_TRUE(component.homepage.startsWith(QLatin1String("http")));
    }
    QStringList linkedRows;
    for (const QString& item : QString::fromUtf8(VEXLORA_LINKED_LIBRARIES).split(';')) {
        // CMake's scope markers, our own libraries and the C library's dl.
        if (item.isEmpty() || item.startsWith(QLatin1String("::@")) ||
            item.startsWith(QLatin1String("vexlora_")) || item == QLatin1String("dl"))
            continue;
        // The first entry whose text occurs anywhere in the item wins, in any letter case:
        // librubberband.so falls under RUBBERBAND. Short texts such as gif match widely, so the
        // place of a new entry in the list can decide which row an item gets.
        const auto cover = std::find_if(covers.begin(), covers.end(), [&item](const auto& entry) {
            return item.contains(entry.first, Qt::CaseInsensitive);
        });
        ASSERT_NE(cover, covers.end()) << "linked without a row: " << item.toStdString();
        EXPECT_TRUE(rows.contains(cover->second)) << cover->second.toStdString();
        linkedRows << cover->second;
    }
    // The other direction: a row must have been reached from a link item above or stand in the
    // unlinked list. Dropping a library from the build without its row fails here.
    for (const QString& row : rows)
        EXPECT_TRUE(linkedRows.contains(row) || unlinked.contains(row))
            << "a row for nothing the program links: " << row.toStdString();
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/licenses/gpl3.txt")));
}

} // namespace
