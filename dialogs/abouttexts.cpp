/*
 * Builds the contact lines of the About box from fixed text blocks and one address handed in by
 * the caller. A single running top coordinate turns the nested blocks into one flat list of
 * equally sized boxes, ordered top to bottom. Positions stay in twips, so the caller converts them
 * to pixels.
 */
#include "dialogs/abouttexts.h"

#include <QStringList>

namespace korvane::dialogs::about {

namespace {
constexpr int contactLeft = 480;
constexpr int contactWidth = 3495;
constexpr int contactHeight = 255;
constexpr int contactTop = 2160;
// One line every 240 twips; the 15 twips of overlap let neighbouring borders share one line.
constexpr int contactStep = 240;
} // namespace

// The last line starts at 6720 and ends at 6975. One more line would end at 7215, past the top of
// the OK button at 7200.
QList<TextLine> contactLines(const QString &fullAddress)
{
    // All values are fictitious: reserved .example domains and 555 numbers.
    const QList<QStringList> blocks = {
        {
            QStringLiteral("Quantarel Research Ltd."),
            QStringLiteral("12 Example Street"),
            QStringLiteral("Springfield EX 01234"),
            QStringLiteral("URL: ") + fullAddress,
            QStringLiteral("E-mail: info@korvane.example"),
            QStringLiteral("E-mail: sales@korvane.example"),
        },
        {
            QStringLiteral("Quantarel Europe"),
            QStringLiteral("Musterweg 5, Beispielstadt"),
            QStringLiteral("E-mail: europe@korvane.example"),
        },
        {
            QStringLiteral("Quantarel Asia Pacific"),
            QStringLiteral("PO Box 555, Example Bay"),
            QStringLiteral("asia@korvane.example"),
        },
        {
            QStringLiteral("Quantarel Americas Inc."),
            QStringLiteral("555 Sample Avenue, Anytown"),
            QStringLiteral("Phone: +1 (555) 555-0100"),
            QStringLiteral("Fax: +1 (555) 555-0101"),
            QStringLiteral("americas@korvane.example"),
        },
    };

    QList<TextLine> lines;
    // Top of the next line: six lines fill 2160 to 3360, the inner loop leaves 3600, and the blank
    // step starts the second block at 3840.
    int top = contactTop;
    for (const QStringList &block : blocks) {
        for (const QString &text : block) {
            lines.append({{contactLeft, top, contactWidth, contactHeight}, text});
            top += contactStep;
        }
        top += contactStep; // one empty line between blocks
    }
    return lines;
}

} // namespace korvane::dialogs::about
