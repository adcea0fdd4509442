// Fuzzes what the running copy reads from a peer on its local socket: the input, cut into
// chunks at its 0xFF bytes, is fed to the line reader as a peer's reads would be. The reader
// never holds more than one byte beyond the limit, and a request it takes names a tool whose
// own request reads back the same.
#include "app/InstanceRequest.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

using namespace talvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    instance::LineReader reader;
    instance::LineReader::State state = instance::LineReader::State::Waiting;
    for (const QByteArray& chunk : input.split('\xFF')) {
        state = reader.feed(chunk);
        if (reader.line().size() > instance::kMaxRequestBytes + 1)
            std::abort();
    }
    if (state != instance::LineReader::State::Complete)
        return 0;
    if (const auto tool = instance::parseRequest(reader.line())) {
        if (instance::parseRequest(instance::requestLine(*tool).chopped(1)) != tool)
            std::abort();
    }
    (void)instance::parseAnswer(reader.line());
    return 0;
}
