/*
 * Puts into words what the user is told about a network file that has arrived, judging by the two
 * newest dates alone, and shortens a reader's reason to a plain phrase.
 */
#include "netfile/fileoffer.h"

#include "core/formats.h"

namespace korvane::netfile {

namespace {

QString dayText(const QDate &day, const QLocale &locale)
{
    return day.isValid() ? core::formatShortDate(day, locale) : QStringLiteral("no date");
}

} // namespace

FileOffer fileOffer(const QDate &shown, const QDate &arrived, const QLocale &locale)
{
    FileOffer offer;
    const QString to = dayText(arrived, locale);
    // Both dates must be valid before they are compared, so a file without a date is not called
    // older. With 5 March shown, 3 March is Older, 5 March is Same and 6 March is Newer.
    if (shown.isValid() && arrived.isValid() && arrived < shown) {
        offer.kind = OfferKind::Older;
        offer.text = QStringLiteral("An older network file is here (data to %1; the data shown go "
                                    "to %2).")
                         .arg(to, dayText(shown, locale));
        offer.action = QStringLiteral("Go Back...");
        offer.question = QStringLiteral("The network file now holds data to %1, older than the "
                                        "data shown (to %2). Go back to it?")
                             .arg(to, dayText(shown, locale));
    } else if (shown.isValid() && arrived == shown) {
        offer.kind = OfferKind::Same;
        offer.text = QStringLiteral("The network file changed (data to %1, as shown).").arg(to);
        offer.action = QStringLiteral("Reload");
    } else {
        // When the shown file has no valid date, the offer ends here whatever arrived, as there is
        // nothing to go back from.
        offer.kind = OfferKind::Newer;
        offer.text = QStringLiteral("A newer network file is here (data to %1).").arg(to);
        offer.action = QStringLiteral("Reload");
    }
    return offer;
}

QString unusableInWords(const QString &reason)
{
    // Matches English pieces of the reader's reason, with case, and the first match wins.
    // Rewording a reason at its source can therefore drop it to the general phrase at the end.
    if (reason.contains(QLatin1String("not a Jet")) || reason.contains(QLatin1String("too small")))
        return QStringLiteral("it is not a network file");
    if (reason.contains(QLatin1String("is missing")) || reason.contains(QLatin1String("lacks")))
        return QStringLiteral("it lacks what a network file holds");
    if (reason.contains(QLatin1String("damaged")))
        return QStringLiteral("it is damaged");
    return QStringLiteral("it cannot be read");
}

} // namespace korvane::netfile
