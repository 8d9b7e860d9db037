#include "Cool.h"

#include <array>

namespace {

// Cipher state, created afresh for every call; the running key changes with every character.
class Pc1State {
public:
    explicit Pc1State(const QString& key)
    {
        for (int k = 0; k < 16 && k < key.size(); ++k)
            m_keyCodes[k] = latin1Code(key.at(k));
    }

    static quint32 latin1Code(QChar ch) { return ch.unicode() > 0xFF ? quint32('?') : ch.unicode(); }

    // The value both directions XOR with the character, reduced to one byte.
    quint32 nextMask()
    {
        quint32 mixed = assemble();
        if (mixed > 65535)
            mixed -= 65536;
        return (mixed / 256) ^ (mixed % 256);
    }

    void feedPlain(quint32 plainCode)
    {
        for (quint32& code : m_keyCodes)
            code ^= plainCode;
    }

private:
    quint32 mix()
    {
        quint32 s = (m_runningSum + m_wordIndex) % 65536;
        const quint32 a = m_words[m_wordIndex];
        const quint32 p = (s * 20021) % 65536;
        const quint32 q = (a * 346) % 65536;
        const quint32 r = (p + q) % 65536;
        s = (r + m_carry) % 65536;
        m_carry = q;
        // Not reduced: it may be 65536, and the next word is derived from it as it stands.
        const quint32 n = ((a * 20021) % 65536) + 1;
        m_runningSum = s;
        m_words[m_wordIndex] = n;
        ++m_wordIndex;
        return n ^ s;
    }

    quint32 assemble()
    {
        m_words[0] = (m_keyCodes[0] * 256 + m_keyCodes[1]) % 65536;
        quint32 mixed = mix();
        for (int j = 1; j <= 7; ++j) {
            m_words[j] = m_words[j - 1] ^ (m_keyCodes[2 * j] * 256 + m_keyCodes[2 * j + 1]);
            mixed ^= mix();
        }
        m_wordIndex = 0;
        return mixed;
    }

    std::array<quint32, 16> m_keyCodes {};
    std::array<quint32, 8> m_words {};
    quint32 m_runningSum = 0;
    quint32 m_carry = 0;
    quint32 m_wordIndex = 0;
};

} // namespace

namespace Cool {

QStringList unstorable(const QString& text)
{
    QStringList found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() <= 0xFF)
            continue;
        // A character outside the BMP is its two halves together.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!found.contains(character))
            found << character;
        i += length - 1;
    }
    return found;
}

QString Encipher(const QString& plain, const QString& key)
{
    Pc1State state(key);
    QString out;
    out.reserve(plain.size() * 2);
    for (QChar ch : plain) {
        const quint32 plainCode = Pc1State::latin1Code(ch);
        const quint32 mask = state.nextMask();
        state.feedPlain(plainCode);
        const quint32 c = plainCode ^ mask;
        out.append(QChar(u'a' + c / 16));
        out.append(QChar(u'a' + c % 16));
    }
    return out;
}

QString Decipher(const QString& cipher, const QString& key)
{
    Pc1State state(key);
    QString out;
    out.reserve(cipher.size() / 2 + 1);
    quint32 c = 0; // a malformed pair keeps the code of the previous one
    for (qsizetype i = 0; i < cipher.size(); i += 2) {
        const int d = cipher.at(i).unicode() - 'a';
        const int e = cipher.at(i + 1 < cipher.size() ? i + 1 : i).unicode() - 'a';
        if (d >= 0 && d <= 15 && e >= 0 && e <= 15)
            c = quint32(d * 16 + e);
        c ^= state.nextMask();
        state.feedPlain(c);
        out.append(QChar(char16_t(c)));
    }
    return out;
}

QString EncipherDecimal(const QString& plain, const QString& key)
{
    const QString letters = Encipher(plain, key);
    QString digits;
    digits.reserve(letters.size() * 3);
    for (QChar letter : letters)
        digits.append(QString::number(letter.unicode()).rightJustified(3, u'0'));
    return digits;
}

QString DecipherDecimal(const QString& digits, const QString& key)
{
    // A trailing partial group is dropped; a group that is no number from 0 to 255 becomes code 0,
    // which is no letter and so deciphers to nothing that matches.
    QString letters;
    letters.reserve(digits.size() / 3);
    for (qsizetype i = 0; i + 3 <= digits.size(); i += 3) {
        bool ok = false;
        const uint code = QStringView(digits).mid(i, 3).toUInt(&ok);
        letters.append(QChar(char16_t(ok && code <= 255 ? code : 0)));
    }
    return Decipher(letters, key);
}

} // namespace Cool
