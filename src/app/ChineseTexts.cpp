#include "app/ChineseTexts.h"

#include "support/Log.h"
#include "support/TextTable.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace talvora {

namespace {

// The file dialog's type column (Folder, Drive, "%1 File") comes from a context Debian's
// Chinese translation of Qt 6.4 does not have.
class FileDialogTexts : public QTranslator {
public:
    explicit FileDialogTexts(QObject* parent) : QTranslator(parent)
    {
        for (const QString& pair : tx(Text::QtFileDialogTexts).split(u'|')) {
            const qsizetype at = pair.indexOf(u'=');
            if (at > 0)
                m_texts.insert(pair.left(at), pair.mid(at + 1));
        }
    }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return m_texts.value(QString::fromUtf8(source));
    }

private:
    QHash<QString, QString> m_texts;
};

} // namespace

void installChineseTexts(QApplication& app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(&app);
    if (translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        qCInfo(lcApp) << "Qt's Chinese translations are not installed";
    QApplication::installTranslator(new FileDialogTexts(&app));
}

} // namespace talvora
