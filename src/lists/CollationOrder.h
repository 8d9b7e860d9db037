#pragma once

#include <QByteArrayView>
#include <QLocale>

#include <atomic>
#include <vector>

// Texts in the locale's collation order, the order QCollator gives with its default settings, for
// many texts at once: each text's ICU sort key is made once (on every core), and the keys then sort
// as plain bytes. A million texts sort in a fraction of the time a million collator comparisons take.
namespace CollationOrder {

// Indexes into texts (UTF-8) in collation order, descending when asked; empty texts count as the
// lowest, and equal texts keep their order. Empty when cancel was set meanwhile.
std::vector<int> sorted(const std::vector<QByteArrayView>& texts, bool descending, const QLocale& locale,
    const std::atomic<bool>* cancel = nullptr);

} // namespace CollationOrder
