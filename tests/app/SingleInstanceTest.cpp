// The running copy and later starts over the local socket: a request taken, refused or lost
// gives the later start its answer; peers that send nothing, too little or too much are
// dropped, so that a flood of idle connections never blocks a later request.
#include "app/InstanceRequest.h"
#include "app/SingleInstance.h"
#include "support/TextTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace talvora;

namespace {

// Short enough that the tests do not wait long for what they wait on.
const SingleInstance::Timeouts kQuick{1000, 1000, 300};
const QStringList kTools{QStringLiteral("dictation"), QStringLiteral("ranking"), QStringLiteral("grammar"),
                         QStringLiteral("tip"), QStringLiteral("about")};

// Runs the event loop (the holder's side) until `done` is ready or 10 s have passed.
template <typename T>
T serveUntil(std::future<T>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done.get();
}

void serveFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What a raw peer hears back after sending `bytes`: the answer line, or nothing when it is
// dropped without one.
QByteArray rawExchange(const QString& socketPath, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return "not connected";
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    QByteArray answer;
    while (socket.waitForReadyRead(2000) || socket.bytesAvailable() > 0)
        answer += socket.readAll();
    return answer;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QString socketPath() const { return folder.filePath(tx(Text::SingleInstanceSocket)); }

    QTemporaryDir folder;
    SingleInstance holder{folder.path(), kQuick};
    std::vector<QString> opened;
    // The holder takes the tools the program has.
    std::function<bool(const QString&)> take = [this](const QString& tool) {
        if (!kTools.contains(tool))
            return false;
        opened.push_back(tool);
        return true;
    };
};

} // namespace

TEST_F(SingleInstanceTest, ALaterStartHearsWhetherItsRequestWasTakenRefusedOrLost)
{
    ASSERT_TRUE(holder.acquire());
    SingleInstance later(folder.path(), kQuick);
    EXPECT_FALSE(later.acquire());

    // Nobody listens yet (the holder is starting up): the request is lost once the time is up.
    auto early = std::async(std::launch::async, [&] { return later.send(QStringLiteral("about")); });
    const auto lost = serveUntil(early);
    ASSERT_TRUE(lost);
    EXPECT_TRUE(lost->startsWith(tx(Text::OpenRequestLost).left(12))) << lost->toStdString();

    holder.listen(take);
    auto taken = std::async(std::launch::async, [&] { return later.send(QStringLiteral("grammar")); });
    EXPECT_EQ(serveUntil(taken), std::nullopt);
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("grammar")});

    struct Case {
        const char* what;
        QByteArray bytes;
        QByteArray answer;
    };
    const Case cases[] = {
        {"a tool", "open dictation\n", "ok\n"},
        {"a line end from Windows", "open tip\r\n", "ok\n"},
        {"an unknown tool", "open juggling\n", "refused\n"},
        {"not a request", "hello\n", "refused\n"},
        {"an empty line", "\n", "refused\n"},
        {"a line too long", "open " + QByteArray(5000, 'x') + "\n", ""},
        {"no line end", "open about", ""},
        {"nothing at all", "", ""},
    };
    for (const Case& c : cases) {
        auto exchange = std::async(std::launch::async, [&] { return rawExchange(socketPath(), c.bytes); });
        EXPECT_EQ(serveUntil(exchange), c.answer) << c.what;
    }
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("grammar"), QStringLiteral("dictation"), QStringLiteral("tip")}));
}

TEST_F(SingleInstanceTest, IdleConnectionsAreDroppedAndNeverBlockALaterRequest)
{
    ASSERT_TRUE(holder.acquire());
    holder.listen(take);
    // Far more idle peers than the holder serves at once, some sending a part of a line.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 4 * SingleInstance::kMaxPeers; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(socketPath());
        ASSERT_TRUE(idle.back()->waitForConnected(2000)) << i;
        if (i % 2)
            idle.back()->write("open ab");
        QCoreApplication::processEvents();
    }
    // Amid the flood a later start is served at once.
    SingleInstance later(folder.path(), kQuick);
    auto request = std::async(std::launch::async, [&] { return later.send(QStringLiteral("ranking")); });
    EXPECT_EQ(serveUntil(request), std::nullopt);
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("ranking")});
    // After the peer time every idle peer has been dropped.
    serveFor(kQuick.peerMs + 200);
    int dropped = 0;
    for (const auto& socket : idle) {
        socket->waitForDisconnected(0);
        dropped += socket->state() == QLocalSocket::UnconnectedState;
    }
    EXPECT_EQ(dropped, static_cast<int>(idle.size()));
}

TEST(InstanceRequest, ALineIsReadUpToItsEndAndNeverBeyondTheLimit)
{
    using State = instance::LineReader::State;
    struct Case {
        const char* what;
        std::vector<QByteArray> chunks;
        State state;
        QByteArray line;
    };
    const Case cases[] = {
        {"one chunk", {"open tip\n"}, State::Complete, "open tip"},
        {"byte by byte", {"o", "p", "en", " tip", "\n", "more"}, State::Complete, "open tip"},
        {"no end yet", {"open t"}, State::Waiting, "open t"},
        {"a CR before the end", {"open tip\r", "\n"}, State::Complete, "open tip"},
        {"too long in one chunk", {QByteArray(1 << 20, 'x')}, State::TooLong, {}},
        {"too long by chunks", {QByteArray(200, 'x'), QByteArray(200, 'x'), "\n"}, State::TooLong, {}},
        {"exactly the limit", {QByteArray(instance::kMaxRequestBytes, 'x') + "\n"}, State::Complete,
         QByteArray(instance::kMaxRequestBytes, 'x')},
    };
    for (const Case& c : cases) {
        instance::LineReader reader;
        State state = State::Waiting;
        for (const QByteArray& chunk : c.chunks)
            state = reader.feed(chunk);
        EXPECT_EQ(state, c.state) << c.what;
        EXPECT_LE(reader.line().size(), instance::kMaxRequestBytes + 1) << c.what;
        if (c.state != State::TooLong) {
            EXPECT_EQ(reader.line(), c.line) << c.what;
        }
    }
    for (const QString& name : kTools)
        EXPECT_EQ(instance::parseRequest(instance::requestLine(name).chopped(1)), name);
    // Bytes that are not UTF-8 are no request (the fuzzer's find: their replacement characters
    // named a tool that no request line could carry back).
    EXPECT_EQ(instance::parseRequest(QByteArray("open \xc8\xc8tip\xff")), std::nullopt);
}
