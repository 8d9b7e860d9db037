#include "PageFit.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QTextDocument>
#include <QTextFrame>

using namespace Qt::StringLiterals;

namespace PageFit {

namespace {

    constexpr double Step = 0.5;

    bool fits(const QString& html, double pointSize, QPagedPaintDevice* device)
    {
        QTextDocument document;
        QFont font = document.defaultFont();
        font.setPointSizeF(pointSize);
        document.setDefaultFont(font);
        document.setHtml(html);
        return fitsWidth(document, device);
    }

    std::vector<size_t> allOf(size_t count)
    {
        std::vector<size_t> positions(count);
        for (size_t i = 0; i < count; ++i)
            positions[i] = i;
        return positions;
    }

} // namespace

void settleMargins(QPagedPaintDevice* device)
{
    const QMarginsF margins = device->pageLayout().margins(QPageLayout::Millimeter);
    if (margins.isNull())
        device->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
}

bool fitsWidth(QTextDocument& document, QPagedPaintDevice* device)
{
    // As QTextDocument::print lays out an unpaginated document: on the device, with margins of
    // 2 cm at the screen's resolution inside the device's page.
    document.documentLayout()->setPaintDevice(device);
    const qreal margin = 2 / 2.54 * 96;
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    format.setLeftMargin(margin);
    format.setRightMargin(margin);
    format.setTopMargin(margin);
    format.setBottomMargin(margin);
    document.rootFrame()->setFrameFormat(format);
    document.setPageSize(QSizeF(device->width(), device->height()));
    // Laid out to the page, a table that fits is as wide as the page give or take a rounding; one
    // that does not is wider by at least a column's text.
    const qreal rounding = device->logicalDpiX() / 72.0;
    return document.size().width() <= device->width() + rounding;
}

Fit fit(size_t columnCount, const SampleTable& sample, QPagedPaintDevice* device)
{
    settleMargins(device);
    Fit result;
    const std::vector<size_t> all = allOf(columnCount);
    const QString whole = sample(all);
    for (double size = MaxPointSize; size >= MinPointSize; size -= Step) {
        if (fits(whole, size, device)) {
            result.pointSize = size;
            result.parts = { all };
            return result;
        }
    }
    // Too wide at the smallest size: each part takes the first column and as many of the next
    // as fit beside it (at least one, however wide).
    result.pointSize = MinPointSize;
    std::vector<size_t> part { 0 };
    for (size_t column = 1; column < columnCount; ++column) {
        std::vector<size_t> trial = part;
        trial.push_back(column);
        if (part.size() > 1 && !fits(sample(trial), MinPointSize, device)) {
            result.parts.push_back(part);
            part = { 0, column };
        } else {
            part = std::move(trial);
        }
    }
    result.parts.push_back(part);
    return result;
}

QString Fit::description(size_t columnCount, const QString& firstHeader) const
{
    const QString size = QLocale().toString(pointSize);
    if (parts.size() <= 1)
        return u"Every column fits the page width at %1 pt."_s.arg(size);
    return u"The %1 columns are too wide for the page at %2 pt: they are printed in %3 parts, one after "
           "another, each beginning with %4."_s.arg(QLocale().toString(qulonglong(columnCount)), size,
               QLocale().toString(qulonglong(parts.size())), firstHeader.simplified());
}

} // namespace PageFit
