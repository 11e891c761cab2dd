/*
 * Checks which translation catalogue gets loaded for a language setting and a list of system
 * languages, and which events raise the application's quitting flag. The language tests call
 * loadInterfaceTranslation with a fresh QTranslator and compare its file path with the resource
 * path they expect, first for fixed cases and then for each .ts file in the source tree. The
 * describe helpers only add text to failed checks. The quitting flag is shared by the whole
 * process, so the watcher test lowers it before each stage and again at the end.
 */
#include "TestPaths.h"
#include "app/QuitWatcher.h"
#include "app/Translations.h"
#include "geometry/Utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// What the built resource holds under :/i18n, for failure messages: a
// catalogue that is missing, cut short or refused there makes the lookup fall
// through to the next language, which alone says nothing about why.
std::string describeCatalogues() {
    static const QByteArray magic = QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd");
    QStringList lines;
    for (const QFileInfo& info :
         QDir(QStringLiteral(":/i18n")).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        // A file that cannot be opened gives an empty head, and one shorter than the signature
        // gives a short head. Neither equals it, so both are reported as not a catalogue.
        const QByteArray head =
            file.open(QIODevice::ReadOnly) ? file.read(magic.size()) : QByteArray();
        // Each file gets a translator of its own, so the language and the message count reported
        // belong to that file alone.
        QTranslator alone;
        const bool loads = alone.load(info.filePath());
        // "No messages" is added only for a file that loaded; a refused one is already marked as
        // refused.
        lines << QStringLiteral("%1: %2 bytes%3%4, language \"%5\"%6")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(head == magic ? QString() : QStringLiteral(", not a catalogue"))
                     .arg(loads ? QString() : QStringLiteral(", refused by QTranslator"))
                     .arg(alone.language())
                     .arg(loads && alone.isEmpty() ? QStringLiteral(", no messages") : QString());
    }
    // A missing folder and an empty one both give an empty list, so both end up here.
    if (lines.isEmpty())
        lines << QStringLiteral("no catalogue under :/i18n");
    return QStringLiteral("catalogues in the resource:\n  %1")
        .arg(lines.join(QStringLiteral("\n  ")))
        .toStdString();
}

// Path and language go in through one arg call, so a "%2" inside the path would not be taken for a
// place marker.
std::string describeLoaded(const QTranslator& translator) {
    return QStringLiteral("loaded \"%1\" (language \"%2\")")
        .arg(translator.filePath(), translator.language())
        .toStdString();
}

struct LanguageCase {
    // Converted with fromLatin1, so a case may hold Latin-1 characters only.
    const char* setting;
    QStringList systemLanguages;
    const char* expectedCatalogue; // empty: English, nothing installed
};

class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, FindsFirstCatalogueOfSettingThenSystemLanguages) {
    const LanguageCase& c = GetParam();
    QTranslator translator;
    const bool loaded =
        loadInterfaceTranslation(translator, QString::fromLatin1(c.setting), c.systemLanguages);
    // An empty C string starts with its terminator, so this one field gives both the expected
    // result and the expected path.
    EXPECT_EQ(loaded, *c.expectedCatalogue != '\0');
    // Checked for failed lookups too: the translator's path must then be empty, which shows that
    // no catalogue was left loaded in it.
    EXPECT_EQ(translator.filePath().toStdString(), c.expectedCatalogue)
        << describeLoaded(translator) << "\n"
        << describeCatalogues();
}

// English behaves differently in the two places. As the setting, "en" ends the search, so French
// from the system list is not used; in the system list, "en-US" is passed over and "fr-FR" after
// it is taken. "it" with "es-ES" expects the Spanish catalogue, the next language in line.
INSTANTIATE_TEST_SUITE_P(
    Startup, LanguageChoice,
    ::testing::Values(LanguageCase{"en", {"fr-FR"}, ""}, LanguageCase{"en_GB", {"fr-FR"}, ""},
                      LanguageCase{" en ", {"fr-FR"}, ""},
                      LanguageCase{"fr", {"en-US"}, ":/i18n/Vexlora_fr.qm"},
                      LanguageCase{"", {"de-DE", "fr-FR"}, ":/i18n/Vexlora_de.qm"},
                      LanguageCase{"", {"en-US", "fr-FR"}, ":/i18n/Vexlora_fr.qm"},
                      LanguageCase{"it", {"es-ES"}, ":/i18n/Vexlora_es.qm"},
                      LanguageCase{"", {"ja-JP"}, ""}, LanguageCase{"", {}, ""}));

// Each catalogue shipped as a .ts file is in the built resource and is found
// through the lookup for its own language alone, as the setting and as a
// system language with a region, with its messages in it.
TEST(InterfaceCatalogues, EveryShippedCatalogueLoadsForItsOwnLanguage) {
    const QStringList sources =
        QDir(QStringLiteral(VEXLORA_SOURCE_DIR "/resources/i18n"))
            .entryList({QStringLiteral("Vexlora_*.ts")}, QDir::Files, QDir::Name);
    // With no sources the loop below would run zero times and check nothing.
    ASSERT_FALSE(sources.isEmpty());

    QStringList expectedEntries;
    for (const QString& source : sources) {
        // "Vexlora_de.ts" is cut to "de.ts" and then to "de". The first cut keeps everything after
        // the first underscore, so a name ending in "_pt_BR.ts" would give "pt_BR".
        const QString language =
            source.section(QLatin1Char('_'), 1).section(QLatin1Char('.'), 0, 0);
        const QString catalogue = QStringLiteral(":/i18n/Vexlora_%1.qm").arg(language);
        expectedEntries << QFileInfo(catalogue).fileName();
        // QLocale fills in a region: "de" becomes "de_DE" and then "de-DE", the form in which
        // system languages are given in the cases above.
        const QString systemLanguage =
            QLocale(language).name().replace(QLatin1Char('_'), QLatin1Char('-'));
        // One route names the language in the setting with no system languages, the other leaves
        // the setting null, so neither can succeed through the other.
        const struct {
            QString setting;
            QStringList systemLanguages;
        } routes[] = {{language, {}}, {QString(), {systemLanguage}}};
        for (const auto& route : routes) {
            SCOPED_TRACE(QStringLiteral("%1: setting \"%2\", system languages \"%3\"")
                             .arg(source, route.setting, route.systemLanguages.join(u','))
                             .toStdString());
            QTranslator translator;
            if (!loadInterfaceTranslation(translator, route.setting, route.systemLanguages)) {
                ADD_FAILURE() << "no catalogue loaded\n" << describeCatalogues();
                // The checks below would only repeat the failure on an empty translator; the other
                // route and the remaining files still run.
                continue;
            }
            EXPECT_EQ(translator.filePath().toStdString(), catalogue.toStdString())
                << describeLoaded(translator) << "\n"
                << describeCatalogues();
            EXPECT_EQ(translator.language().toStdString(), language.toStdString());
            EXPECT_FALSE(translator.isEmpty()) << "a catalogue without one finished translation";
        }
    }
    // Compares whole lists, so a catalogue in the resource that has no .ts source fails as well as
    // a missing one.
    EXPECT_EQ(
        QDir(QStringLiteral(":/i18n")).entryList(QDir::Files, QDir::Name).join(u' ').toStdString(),
        expectedEntries.join(u' ').toStdString())
        << describeCatalogues();
}

TEST(QuitWatcher, RaisesQuittingFlagOnApplicationCloseOrQuitOnly) {
    QuitWatcher watcher;
    qApp->installEventFilter(&watcher);
    setApplicationQuitting(false);

    QObject other;
    // The same watcher also filters a plain object, so it has to tell by the receiver whether a
    // Close concerns the application.
    other.installEventFilter(&watcher);
    QEvent closeOther(QEvent::Close);
    QCoreApplication::sendEvent(&other, &closeOther);
    EXPECT_FALSE(isApplicationQuitting());

    // Here the receiver is right and the type is wrong, the opposite of the stage before.
    QEvent unrelated(QEvent::User);
    QCoreApplication::sendEvent(qApp, &unrelated);
    EXPECT_FALSE(isApplicationQuitting());

    setApplicationQuitting(false);
    QEvent close(QEvent::Close);
    QCoreApplication::sendEvent(qApp, &close);
    EXPECT_TRUE(isApplicationQuitting());

    // A Quit the application received would also end every event loop this
    // process runs after it (each menu's and dialog's, in the tests that
    // follow): it goes to the watcher alone.
    setApplicationQuitting(false);
    QEvent quit(QEvent::Quit);
    // Called through QObject, where eventFilter is public, whatever access the watcher gives its
    // override.
    QObject& filter = watcher;
    EXPECT_FALSE(filter.eventFilter(qApp, &quit)) << "never consumed";
    EXPECT_TRUE(isApplicationQuitting());
    setApplicationQuitting(false);
    qApp->removeEventFilter(&watcher);
}

} // namespace
