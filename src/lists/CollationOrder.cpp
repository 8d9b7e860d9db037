/*
 * Computes a sort order for many UTF-8 texts by turning each text into an ICU collation sort key
 * once, then sorting small Key records that point into those keys by plain byte comparison. Key
 * building is split into contiguous chunks, one per thread, and each thread has its own Collator
 * and its own key buffer. Ties fall back to the original index, so equal texts keep their order
 * whichever direction is asked. The cancel flag is polled while keys are built and after the
 * parallel half-sorts, and a cancelled run returns an empty vector.
 */
#include "CollationOrder.h"

#include <QString>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace CollationOrder {

namespace {

    bool cancelled(const std::atomic<bool>* cancel)
    {
        // A null flag means the sort can never be cancelled; relaxed loading is enough because
        // only the flag itself is read.
        return cancel && cancel->load(std::memory_order_relaxed);
    }

    // A UCollator set up as QCollator sets up its own, one per thread: ICU collators are not
    // shared between threads.
    class Collator {
    public:
        explicit Collator(const QLocale& locale)
        {
            // With no collator, appendKey copies the raw UTF-8 bytes, so the texts sort bytewise.
            if (locale.language() == QLocale::C)
                return; // texts compare as they are, as QCollator does for the C locale
            UErrorCode status = U_ZERO_ERROR;
            m_collator.reset(
                ucol_open(locale.bcp47Name().replace(u'-', u'_').toLatin1().constData(), &status));
            // A locale ICU cannot open also leaves the collator null, which falls back to byte
            // order rather than failing the sort.
            if (U_FAILURE(status)) {
                m_collator.reset();
                return;
            }
            ucol_setAttribute(m_collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
            ucol_setAttribute(m_collator.get(), UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
            ucol_setAttribute(m_collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
            ucol_setAttribute(m_collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        }

        // Appends the sort key of utf8 to keys (without ICU's closing zero byte).
        void appendKey(QByteArrayView utf8, std::string& keys)
        {
            if (!m_collator || utf8.isEmpty()) {
                keys.append(utf8.data(), size_t(utf8.size()));
                return;
            }
            toUtf16(utf8);
            const size_t start = keys.size();
            // A first guess at the key size, e.g. 10 UTF-16 units give 56 bytes; when ICU reports
            // that it needs more, the loop retries with exactly that size.
            int32_t room = int32_t(4 * m_utf16.size() + 16);
            for (;;) {
                keys.resize(start + size_t(room));
                const int32_t needed = ucol_getSortKey(m_collator.get(), m_utf16.data(),
                    int32_t(m_utf16.size()), reinterpret_cast<uint8_t*>(keys.data() + start), room);
                if (needed <= room) {
                    // The needed size counts ICU's closing zero byte, so a needed of 5 keeps 4
                    // bytes; dropping the zero keeps every key a plain byte run for before().
                    keys.resize(start + size_t(std::max(needed - 1, 0)));
                    return;
                }
                room = needed;
            }
        }

    private:
        void toUtf16(QByteArrayView utf8)
        {
            m_utf16.clear();
            // Pure ASCII maps byte for byte onto UTF-16 units, which skips building a QString.
            if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; })) {
                m_utf16.assign(utf8.begin(), utf8.end());
                return;
            }
            const QString text = QString::fromUtf8(utf8);
            m_utf16.assign(text.utf16(), text.utf16() + text.size());
        }

        struct Close {
            void operator()(UCollator* collator) const { ucol_close(collator); }
        };
        std::unique_ptr<UCollator, Close> m_collator;
        std::u16string m_utf16;
    };

    struct Key {
        const char* bytes;
        uint32_t size;
        int index;
    };

    // Keys in order; equal keys by their index, so that equal texts keep their order.
    bool before(const Key& a, const Key& b, bool descending)
    {
        // When one key is a prefix of the other, the shorter key sorts first, so an empty text (an
        // empty key) is the lowest.
        int c = std::memcmp(a.bytes, b.bytes, std::min(a.size, b.size));
        if (c == 0)
            c = a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        // The index tiebreak stays ascending even when descending, which keeps equal texts in
        // their original order both ways.
        return a.index < b.index;
    }

} // namespace

std::vector<int> sorted(const std::vector<QByteArrayView>& texts, bool descending, const QLocale& locale,
    const std::atomic<bool>* cancel)
{
    const size_t count = texts.size();
    // hardware_concurrency may report 0, so the clamp keeps at least one worker. For 50000 texts
    // on 8 cores the chunk is 6250, and worker 7 takes texts 43750 to 49999.
    const size_t workers = count < 20000 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    const size_t chunk = (count + workers - 1) / std::max<size_t>(workers, 1);
    // Each worker writes the keys of its share into a buffer of its own; offsets[i] is where text
    // i's key ends.
    std::vector<std::string> buffers(workers);
    std::vector<size_t> ends(count);
    const auto makeKeys = [&](size_t worker) {
        Collator collator(locale);
        std::string& keys = buffers[worker];
        const size_t first = std::min(count, worker * chunk), last = std::min(count, first + chunk);
        keys.reserve((last - first) * 32);
        for (size_t i = first; i < last; ++i) {
            // The flag is polled only every 8192 texts to keep the loop cheap; a cancelled worker
            // leaves its ends unset, which the check after the join covers.
            if (i % 8192 == 0 && cancelled(cancel))
                return;
            collator.appendKey(texts[i], keys);
            ends[i] = keys.size();
        }
    };
    std::vector<std::thread> threads;
    for (size_t worker = 1; worker < workers; ++worker)
        threads.emplace_back(makeKeys, worker);
    makeKeys(0);
    for (std::thread& thread : threads)
        thread.join();
    if (cancelled(cancel))
        return {};

    std::vector<Key> keys(count);
    for (size_t i = 0; i < count; ++i) {
        // i / chunk names the worker that wrote text i's key, and a chunk's first key starts at 0
        // because that worker's buffer began empty.
        const std::string& buffer = buffers[i / std::max<size_t>(chunk, 1)];
        const size_t start = (i % chunk == 0) ? 0 : ends[i - 1];
        keys[i] = { buffer.data() + start, uint32_t(ends[i] - start), int(i) };
    }
    const auto less = [descending](const Key& a, const Key& b) { return before(a, b, descending); };
    // The halves sort side by side, then merge.
    const auto middle = keys.begin() + std::ptrdiff_t(keys.size() / 2);
    if (workers > 1) {
        std::thread half([&] { std::sort(keys.begin(), middle, less); });
        std::sort(middle, keys.end(), less);
        half.join();
        if (cancelled(cancel))
            return {};
        // The two halves are each sorted with the same ordering, so merging them gives the full
        // stable order.
        std::inplace_merge(keys.begin(), middle, keys.end(), less);
    } else {
        std::sort(keys.begin(), keys.end(), less);
    }
    std::vector<int> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = keys[i].index;
    return order;
}

} // namespace CollationOrder
