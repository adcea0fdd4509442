#include "app/InstanceRequest.h"

#include <QStringDecoder>

namespace talvora::instance {

namespace {

const QByteArray kOpen = QByteArrayLiteral("open ");
const QByteArray kTaken = QByteArrayLiteral("ok");
const QByteArray kRefused = QByteArrayLiteral("refused");

} // namespace

QByteArray requestLine(const QString& tool)
{
    return kOpen + tool.toUtf8() + '\n';
}

std::optional<QString> parseRequest(const QByteArray& line)
{
    if (!line.startsWith(kOpen) || line.size() > kMaxRequestBytes)
        return std::nullopt;
    // Our own starts send UTF-8; anything else is no request of ours (and decoding it with
    // replacement characters would name a tool that no request line can carry back).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString tool = QString(utf8(line.mid(kOpen.size()))).trimmed();
    if (utf8.hasError() || tool.isEmpty())
        return std::nullopt;
    return tool;
}

QByteArray answerLine(bool taken)
{
    return (taken ? kTaken : kRefused) + '\n';
}

std::optional<bool> parseAnswer(const QByteArray& line)
{
    if (line == kTaken)
        return true;
    if (line == kRefused)
        return false;
    return std::nullopt;
}

LineReader::State LineReader::feed(const QByteArray& bytes)
{
    if (m_state != State::Waiting)
        return m_state;
    const qsizetype end = bytes.indexOf('\n');
    // Never more than one byte beyond the limit is kept, whatever a peer sends.
    m_line += (end < 0 ? bytes : bytes.left(end)).left(kMaxRequestBytes + 1 - m_line.size());
    if (m_line.size() > kMaxRequestBytes) {
        m_state = State::TooLong;
    } else if (end >= 0) {
        m_state = State::Complete;
        if (m_line.endsWith('\r'))
            m_line.chop(1);
    }
    return m_state;
}

} // namespace talvora::instance
