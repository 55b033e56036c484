/*
 * Asks a version service for its latest version without blocking and compares it with SW_Version.
 * start sends one GET. onReadyRead collects at most Version_Answer_Limit + 1 bytes and aborts
 * beyond the limit. onFinished reads the rest and clears m_reply, so running() turns false and
 * start can be called again. It then emits finished with the result of Is_Newer_Version.
 */
#include "shell/Version_Check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "shell/IntText.h"
#include "shell/UComon.h"

namespace qs480 {

int Conv_Version(const QString& Ver_str)
{
    // The text after the first blank is used, so "VER. 1.002" becomes "1.002"; the digits at
    // positions 0, 2, 3 and 4 give 1002.
    const qsizetype blank = Ver_str.indexOf(QLatin1Char(' '));
    const QString v = (blank >= 0 ? Ver_str.mid(blank + 1) : Ver_str).trimmed();
    if (v.size() < 5)
        return -1;
    const QString digits = QString(v[0]) + v[2] + v[3] + v[4];
    return toInt32(digits, -1);
}

bool Is_Newer_Version(const QString& answer)
{
    const QString text = answer.toUpper().trimmed();
    // "VER. 0.000" counts as no version offered.
    if (text.isEmpty() || text == QLatin1String("VER. 0.000"))
        return false;
    const int local = Conv_Version(SW_Version);
    const int remote = Conv_Version(text);
    // Example: ours "1.001" gives 1001, and "VER. 1.002" gives 1002, which is greater, so the
    // answer is true.
    return local != -1 && remote != -1 && remote > local;
}

Version_Check::Version_Check(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    m_manager->setCookieJar(nullptr);
}

void Version_Check::start(const QUrl& url, int timeoutMs)
{
    if (m_reply)
        return;
    m_body.clear();
    m_tooLong = false;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Connection", "close");
    request.setTransferTimeout(timeoutMs);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &Version_Check::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Version_Check::onFinished);
}

void Version_Check::onReadyRead()
{
    // The read is capped so that m_body never holds more than the limit plus one byte, and that
    // one extra byte marks the answer as too long.
    m_body += m_reply->read(Version_Answer_Limit + 1 - m_body.size());
    if (m_body.size() > Version_Answer_Limit) {
        m_tooLong = true;
        m_reply->abort();
    }
}

void Version_Check::onFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    bool newer = false;
    if (reply->error() == QNetworkReply::NoError && !m_tooLong) {
        m_body += reply->read(Version_Answer_Limit + 1 - m_body.size());
        if (m_body.size() <= Version_Answer_Limit)
            newer = Is_Newer_Version(QString::fromLatin1(m_body));
    }
    // deleteLater is used because this runs inside the reply's own finished signal.
    reply->deleteLater();
    emit finished(newer);
}

} // namespace qs480
