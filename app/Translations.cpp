/*
 * Tries the user's setting first and then the system languages in order, loading the first
 * catalogue that matches from the program's resources; an English setting ends the search before
 * it starts.
 */
#include "app/Translations.h"

#include <QLocale>
#include <QTranslator>

bool loadInterfaceTranslation(QTranslator& translator, const QString& languageSetting,
                              const QStringList& systemLanguages)
{
    const QString setting = languageSetting.trimmed();
    if (setting == QLatin1String("en") || setting.startsWith(QLatin1String("en_")))
        return false;

    QStringList candidates;
    if (!setting.isEmpty())
        candidates << setting;
    candidates << systemLanguages;

    for (const QString& candidate : std::as_const(candidates)) {
        // QLocale normalises the spelling: "de-DE" becomes "de_DE", which gives the names
        // Vexlora_de_DE and then Vexlora_de.
        const QString localeName = QLocale(candidate).name();
        const QString names[] = {QStringLiteral("Vexlora_") + localeName,
                                 QStringLiteral("Vexlora_") + localeName.section('_', 0, 0)};
        for (const QString& name : names) {
            if (name.endsWith('_'))
                continue;
            // QTranslator shortens the name at '_' or '.' until a file matches.
            if (translator.load(name, QStringLiteral(":/i18n/")))
                return true;
        }
    }
    return false;
}
