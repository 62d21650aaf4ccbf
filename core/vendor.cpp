/*
 * Turns the host name fixed at build time into a full web address, adding a scheme and a closing
 * slash where needed.
 */
#include "core/vendor.h"

#ifndef KORVANE_VENDOR_HOST
#error "KORVANE_VENDOR_HOST must be defined by the build"
#endif

namespace korvane::core {

QString vendorHost()
{
    return QStringLiteral(KORVANE_VENDOR_HOST).trimmed();
}

QString fullWebAddress(const QString &host)
{
    QString address = host.trimmed();
    if (address.isEmpty())
        return {};
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    // Removing every trailing slash first makes "host" and "host//" end alike.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address + QLatin1Char('/');
}

QString vendorWebAddress()
{
    return fullWebAddress(vendorHost());
}

} // namespace korvane::core
