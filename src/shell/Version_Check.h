// Whether the maker offers a newer configurator: the version service answers
// "VER. " and a version of the form one digit, a dot, three digits.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QNetworkReply>

class QNetworkAccessManager;
class QNetworkReply;

namespace qs480 {

// The version text as an integer ("1.001" -> 1001), -1 when it has no such form.
int Conv_Version(const QString& Ver_str);

// The decision on the service's answer: true when it names a newer version than ours.
bool Is_Newer_Version(const QString& answer);

// One request to the version service, without blocking: finished(newer) arrives
// once, also on any failure (then false). No cookies, a time-out, and at most
// 64 KiB of the answer is read.
class Version_Check : public QObject {
    Q_OBJECT
public:
    explicit Version_Check(QObject* parent = nullptr);
    void start(const QUrl& url, int timeoutMs = 10000);
    bool running() const { return m_reply != nullptr; }

signals:
    void finished(bool newer);

private:
    void onReadyRead();
    void onFinished();

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_tooLong = false;
};

inline constexpr qint64 Version_Answer_Limit = 64 * 1024;

} // namespace qs480
