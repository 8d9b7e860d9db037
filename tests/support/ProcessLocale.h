#pragma once

#include <QByteArray>
#include <QString>
#include <clocale>
#include <langinfo.h>
#include <locale.h>

// The locales a test runs under must exist on the machine: setlocale() keeps "C" for a locale that
// is missing, without a word, and a test would then pass under "C" by accident. scripts/test
// generates the locales the tests use.

// Why the named locale cannot serve with that decimal point; empty when it can.
inline QString localeProblem(const QByteArray& name, char decimalPoint)
{
    locale_t probe = newlocale(LC_ALL_MASK, name.constData(), locale_t(nullptr));
    if (!probe)
        return QStringLiteral("the locale %1 is not installed (scripts/test generates it)")
            .arg(QString::fromLatin1(name));
    const QByteArray point(nl_langinfo_l(RADIXCHAR, probe));
    freelocale(probe);
    if (point != QByteArray(1, decimalPoint))
        return QStringLiteral("the locale %1 writes the decimal point \"%2\", not \"%3\"")
            .arg(QString::fromLatin1(name), QString::fromLatin1(point), QString(QLatin1Char(decimalPoint)));
    return {};
}

// Why the process does not run in the locale its environment names (QCoreApplication sets every
// category from it); empty when it does, or when the environment names none.
inline QString environmentLocaleProblem()
{
    const QByteArray all = qgetenv("LC_ALL");
    if (all.isEmpty() || all == "C" || all == "POSIX")
        return {};
    const QByteArray now(std::setlocale(LC_CTYPE, nullptr));
    if (now == all)
        return {};
    return QStringLiteral("LC_ALL is %1, but the process runs in %2: the locale is missing "
                          "(scripts/test generates it)")
        .arg(QString::fromLatin1(all), QString::fromLatin1(now));
}
