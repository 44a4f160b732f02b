#include "shell/LanguageCatalog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace shell {

namespace {

// Lower case, without "&" and without accents ("Fran&\u00e7ais" -> "francais").
QString Folded(const QString& name)
{
    QString folded;
    for (const QChar c : name.normalized(QString::NormalizationForm_D))
        if (c != u'&' && c.category() != QChar::Mark_NonSpacing)
            folded += c.toLower();
    return folded.trimmed();
}

// The catalogue installed now, owned by the application.
QPointer<QTranslator>& Installed()
{
    static QPointer<QTranslator> installed;
    return installed;
}

} // namespace

std::optional<QLocale> LocaleOfLanguage(std::string_view name)
{
    const QString wanted = Folded(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (wanted.isEmpty())
        return std::nullopt;
    for (int code = QLocale::AnyLanguage + 1; code <= QLocale::LastLanguage; ++code) {
        const auto language = static_cast<QLocale::Language>(code);
        const QLocale locale(language);
        if (locale.language() != language)
            continue;  // no locale data for it
        // Some own names carry the country ("español de España").
        const QString own = Folded(locale.nativeLanguageName());
        if (Folded(QLocale::languageToString(language)) == wanted || own == wanted ||
            own.startsWith(wanted + QLatin1Char(' ')))
            return locale;
    }
    return std::nullopt;
}

bool UseQtCatalog(std::string_view languageName)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QTranslator* old = Installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const std::optional<QLocale> locale = LocaleOfLanguage(languageName);
    if (!locale || locale->language() == QLocale::English)
        return false;
    auto* catalogue = new QTranslator(app);
    // qtbase holds the texts of the widgets, dialogs and print support.
    if (!catalogue->load(*locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete catalogue;
        return false;
    }
    QCoreApplication::installTranslator(catalogue);
    Installed() = catalogue;
    return true;
}

} // namespace shell
