#pragma once

#include <QString>

class Desktop;

// Parts of a download address (http://, https:// or ftp://, exact case). Only HostOf talks to
// the user; PortOf and ResolveDots throw Failure on malformed input, which the caller's own
// error handling reports.
QString HostOf(const QString &url, Desktop &desktop);
quint16 PortOf(const QString &url);
// What the Host line of a request names: the host as written (an IPv6 literal in its brackets),
// followed by ":port" when the address names a port other than its scheme's own.
QString HostLineOf(const QString &url);
QString PathOf(const QString &url);
// The name of the file an address points to, as a file of the download folder may have it:
// percent-decoded, without query or fragment, "index.html" for an address ending in "/".
QString FileNameOf(const QString &url);
// `name` without "/", "\\" and control characters (each becomes "_"), so it stays in its folder;
// `fallback` for an empty name, "." and "..".
QString SafeFileName(QString name, const QString &fallback);
// An address with a login ("ftp://ana:secreta@host/f"): the address without it, and the user
// and password, percent-decoded; empty for an address without one.
struct AddressLogin
{
    QString address;
    QString user;
    QString password;
};
AddressLogin SplitLogin(const QString &url);
// A redirect's Location against the address it answered: an absolute address as it is, a
// relative one resolved ("../b.zip"); empty for no address or another scheme.
QString Resolved(const QString &base, const QString &given);
QString ResolveDots(const QString &url);
QString ExtensionOf(const QString &name);

inline const QString HostError = QStringLiteral("ERROR");
