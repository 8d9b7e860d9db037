// The value cipher: any text and key in both directions and both text forms; what is enciphered
// must decipher to itself.
#include "config/Cool.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // First byte: the key's length (0 to 16 characters) taken from the bytes that follow.
    const size_t keyLength = qMin<size_t>(data[0] % 17, size - 1);
    const QString key = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(keyLength));
    const QByteArray rest(
        reinterpret_cast<const char*>(data + 1 + keyLength), qsizetype(size - 1 - keyLength));

    // Single-byte characters go through the cipher and back unchanged.
    const QString plain = QString::fromLatin1(rest);
    const QString letters = Cool::Encipher(plain, key);
    if (letters.size() != plain.size() * 2 || Cool::Decipher(letters, key) != plain)
        std::abort();
    for (QChar letter : letters) {
        if (letter < u'a' || letter > u'p')
            std::abort();
    }
    if (Cool::DecipherDecimal(Cool::EncipherDecimal(plain, key), key) != plain)
        std::abort();

    // Anything else (any UTF-16, malformed letter or digit texts) must simply not crash.
    const QString any = QString::fromUtf8(rest);
    Cool::Decipher(any, key);
    Cool::DecipherDecimal(any, key);
    Cool::Encipher(any, any.left(16));
    return 0;
}
