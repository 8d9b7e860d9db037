#pragma once

#include <QString>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QTextDocument;

// How a wide table is fitted to the width of a printer's page: the largest font size, down to
// MinPointSize, at which every column fits; below that, the columns split into parts printed one
// after another, each beginning with the first column.
namespace PageFit {

constexpr double MaxPointSize = 10;
constexpr double MinPointSize = 7;

struct Fit {
    double pointSize = MinPointSize;
    // Positions of the columns in each part; one part holding every column when they all fit.
    std::vector<std::vector<size_t>> parts;

    // A line for the printout saying how it was fitted; firstHeader names the repeated column.
    QString description(size_t columnCount, const QString& firstHeader) const;
};

// The HTML of a table of those column positions (a header row and the rows that make the
// columns widest, enough to measure them).
using SampleTable = std::function<QString(const std::vector<size_t>& positions)>;

Fit fit(size_t columnCount, const SampleTable& sample, QPagedPaintDevice* device);

// Whether the document, laid out as QTextDocument::print lays it out on the device, is no wider
// than the device's page.
bool fitsWidth(QTextDocument& document, QPagedPaintDevice* device);

// The device's margins as QTextDocument::print leaves them (it sets 2 mm where all are zero), so
// that a fit measured before printing holds while printing.
void settleMargins(QPagedPaintDevice* device);

} // namespace PageFit
