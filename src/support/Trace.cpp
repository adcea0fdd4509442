#include "support/Trace.h"

#include <QElapsedTimer>
#include <QFile>

namespace talvora::trace {

namespace {

// Started while the program is loaded, before main().
struct ProcessClock {
    ProcessClock() { elapsed.start(); }
    QElapsedTimer elapsed;
};
ProcessClock processClock;

QFile* traceFile()
{
    static QFile* file = [] () -> QFile* {
        const QString path = qEnvironmentVariable("TALVORA_TRACE");
        if (path.isEmpty())
            return nullptr;
        auto* f = new QFile(path);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            delete f;
            return nullptr;
        }
        return f;
    }();
    return file;
}

QString clean(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

bool enabled()
{
    return traceFile() != nullptr;
}

void write(const QString& source, const QString& event, const QString& detail)
{
    QFile* f = traceFile();
    if (!f)
        return;
    const QString line = QString::number(processClock.elapsed.elapsed()) + u'\t' + source + u'\t' + event + u'\t'
        + clean(detail) + u'\n';
    f->write(line.toUtf8());
}

} // namespace talvora::trace
