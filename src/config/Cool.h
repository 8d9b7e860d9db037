#pragma once

#include <QString>
#include <QStringList>

// The value cipher of configuration values and user passwords: the PC1 stream cipher with a
// 128-bit key, in letter form ("a".."p", two letters per character) or decimal form (three digits
// per letter). Characters are Latin-1; any other character becomes '?' before enciphering.
namespace Cool {

// The built-in pass phrase of every value below database-configuration in config.xml.
inline const QString ConfigPassPhrase = QStringLiteral("k7#Rw!q2@Lz%8m&P");

QString Encipher(const QString& plain, const QString& key);

// The characters of a text that the cipher cannot keep (outside Latin-1), each once, in the order
// they first appear; empty when it keeps them all.
QStringList unstorable(const QString& text);
QString Decipher(const QString& cipher, const QString& key);
QString EncipherDecimal(const QString& plain, const QString& key);
QString DecipherDecimal(const QString& digits, const QString& key);

} // namespace Cool
