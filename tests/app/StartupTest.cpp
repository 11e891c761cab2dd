#include "app/QuitWatcher.h"
#include "app/Translations.h"
#include "geometry/Utilities.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

struct LanguageCase {
    const char* setting;
    QStringList systemLanguages;
    const char* expectedCatalogue; // empty: English, nothing installed
};

class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, FindsFirstCatalogueOfSettingThenSystemLanguages)
{
    const LanguageCase& c = GetParam();
    QTranslator translator;
    const bool loaded = loadInterfaceTranslation(translator, QString::fromLatin1(c.setting),
                                                 c.systemLanguages);
    EXPECT_EQ(loaded, *c.expectedCatalogue != '\0');
    EXPECT_EQ(translator.filePath(), QString::fromLatin1(c.expectedCatalogue));
}

INSTANTIATE_TEST_SUITE_P(
    Startup, LanguageChoice,
    ::testing::Values(LanguageCase{"en", {"fr-FR"}, ""},
                      LanguageCase{"en_GB", {"fr-FR"}, ""},
                      LanguageCase{" en ", {"fr-FR"}, ""},
                      LanguageCase{"fr", {"en-US"}, ":/i18n/Vexlora_fr.qm"},
                      LanguageCase{"", {"de-DE", "fr-FR"}, ":/i18n/Vexlora_de.qm"},
                      LanguageCase{"", {"en-US", "fr-FR"}, ":/i18n/Vexlora_fr.qm"},
                      LanguageCase{"it", {"es-ES"}, ":/i18n/Vexlora_es.qm"},
                      LanguageCase{"", {"ja-JP"}, ""},
                      LanguageCase{"", {}, ""}));

TEST(QuitWatcher, RaisesQuittingFlagOnApplicationCloseOrQuitOnly)
{
    QuitWatcher watcher;
    qApp->installEventFilter(&watcher);
    setApplicationQuitting(false);

    QObject other;
    other.installEventFilter(&watcher);
    QEvent closeOther(QEvent::Close);
    QCoreApplication::sendEvent(&other, &closeOther);
    EXPECT_FALSE(isApplicationQuitting());

    QEvent unrelated(QEvent::User);
    QCoreApplication::sendEvent(qApp, &unrelated);
    EXPECT_FALSE(isApplicationQuitting());

    for (QEvent::Type type : {QEvent::Close, QEvent::Quit}) {
        setApplicationQuitting(false);
        QEvent event(type);
        QCoreApplication::sendEvent(qApp, &event);
        EXPECT_TRUE(isApplicationQuitting()) << int(type);
    }
    setApplicationQuitting(false);
    qApp->removeEventFilter(&watcher);
}

} // namespace
