#include "support/TextTable.h"

#include "support/TextCipher.h"

#include <QByteArray>
#include <mutex>
#include <vector>

namespace talvora::texttable {
extern const unsigned char kData[];
extern const std::size_t kOffsets[];
extern const std::size_t kCount;
} // namespace talvora::texttable

namespace talvora {

namespace {

std::vector<QString>& table()
{
    static std::vector<QString> texts;
    return texts;
}

std::once_flag& filledFlag()
{
    static std::once_flag flag;
    return flag;
}

bool& filled()
{
    static bool value = false;
    return value;
}

} // namespace

void TextTable::fill()
{
    std::call_once(filledFlag(), [] {
        using namespace texttable;
        auto& texts = table();
        texts.reserve(kCount);
        for (std::size_t i = 0; i < kCount; ++i) {
            QByteArray bytes(reinterpret_cast<const char*>(kData + kOffsets[i]),
                             static_cast<qsizetype>(kOffsets[i + 1] - kOffsets[i]));
            textcipher::apply(reinterpret_cast<unsigned char*>(bytes.data()),
                              static_cast<std::size_t>(bytes.size()), static_cast<std::uint32_t>(i));
            texts.push_back(QString::fromUtf8(bytes));
        }
        filled() = true;
    });
}

bool TextTable::isFilled()
{
    return filled();
}

const QString& tx(Text id)
{
    TextTable::fill();
    return table()[static_cast<std::size_t>(id)];
}

} // namespace talvora
