#include "support/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace talvora {

namespace {
// Qt knows GB18030 only through ICU, and only by name.
constexpr const char* kCodec = "GB18030";
} // namespace

QString decodeLocalText(const QByteArray& bytes)
{
    QStringDecoder decoder(kCodec);
    return decoder.decode(bytes);
}

QByteArray encodeLocalText(const QString& text)
{
    QStringEncoder encoder(kCodec);
    return encoder.encode(text);
}

} // namespace talvora
