#pragma once
// What a later start and the running copy say over the local socket: the later start sends
// one request line, "open TOOL"; the running copy answers with one line, "ok" when it takes
// the request, "refused" when it does not, and closes the connection.
#include <QByteArray>
#include <QString>

#include <optional>

namespace talvora::instance {

// A request line longer than this is not one of ours.
constexpr qsizetype kMaxRequestBytes = 256;

QByteArray requestLine(const QString& tool);
// The tool that `line` (without its line end) names, or nothing when it is no request.
std::optional<QString> parseRequest(const QByteArray& line);

QByteArray answerLine(bool taken);
// Whether `line` (without its line end) is the answer "ok"; nothing when it is no answer.
std::optional<bool> parseAnswer(const QByteArray& line);

// A peer's bytes as they arrive, up to the first line end.
class LineReader {
public:
    enum class State { Waiting, Complete, TooLong };
    State feed(const QByteArray& bytes);
    // The line without its end, once Complete.
    QByteArray line() const { return m_line; }

private:
    QByteArray m_line;
    State m_state = State::Waiting;
};

} // namespace talvora::instance
