// The maker's web addresses: one host for the home page, the download page and the
// version service.
#pragma once

#include <QString>

namespace qs480 {

inline const QString Maker_Host = QStringLiteral("www.vexlinco.com");
inline const QString Maker_Home_Path = QStringLiteral("/HOME/default.asp?frompg=QS480");
inline const QString Maker_Download_Path = QStringLiteral("/Home/download/download.asp#QD480");

// A web address on the maker's host; `pathAndQuery` starts with "/".
inline QString makerAddress(const QString& pathAndQuery)
{
    return QStringLiteral("http://") + Maker_Host + pathAndQuery;
}

} // namespace qs480
