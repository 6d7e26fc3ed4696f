// The stand-in over HTTPS against one host, or many, trying to shut it: idle connections
// from one address, wrong passwords from hundreds of addresses, and requests that ask for
// their connection to be closed. Loopback is all of 127.0.0.0/8, so the clients' sockets are
// bound to source addresses of their own; the program's clients come from 127.0.0.1.
#include "services/login_client.h"
#include "services/rate_service.h"
#include "test_support.h"
#include "test_tls.h"
#include "vendor_process.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSslSocket>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <vector>

using testsupport::TestTls;
using testsupport::VendorProcess;

namespace {

const QString ADMIN = QStringLiteral("magaza.admin");
const QString ADMIN_PASSWORD = QStringLiteral("Gizli Şifre-1");
constexpr int WAIT_MS = testsupport::WAIT_MS;

QByteArray login_request(const QString& user, const QString& password) {
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("username"), user},
                                                      {QStringLiteral("password"), password}})
                                .toJson(QJsonDocument::Compact);
    return "POST /api/api_login.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The length of the first whole answer at the start of `data`, or 0 while it is incomplete.
qsizetype whole_answer(const QByteArray& data) {
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return 0;
    static const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
    const auto m = length.match(QString::fromLatin1(data.left(end)));
    const qsizetype body = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    return data.size() >= end + 4 + body ? end + 4 + body : 0;
}

// An HTTPS connection from a source address of its own.
std::unique_ptr<QSslSocket> tls_socket(const QString& source, quint16 port) {
    auto s = std::make_unique<QSslSocket>();
    if (!s->bind(QHostAddress(source))) qFatal("cannot bind %s", qPrintable(source));
    s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    return s;
}

// One guessing host: wrong passwords for names that change with every guess, one after the
// other on one kept-alive connection (a new one when the server closes it).
class Guesser : public QObject {
public:
    Guesser(QString source, quint16 port, std::atomic<int>* refused, std::atomic<int>* busy,
            std::atomic<int>* other)
        : source_(std::move(source)), port_(port), refused_(refused), busy_(busy), other_(other) {
        connect_again();
    }
    // The socket's last signals (it aborts as it goes) must not reach a half-destroyed guesser.
    ~Guesser() override {
        if (socket_) socket_->disconnect(this);
    }
    int answers() const { return answers_; }

private:
    void connect_again() {
        socket_ = tls_socket(source_, port_);
        QSslSocket* s = socket_.get();
        connect(s, &QSslSocket::encrypted, this, [this] { guess(); });
        connect(s, &QSslSocket::readyRead, this, [this, s] {
            data_ += s->readAll();
            while (const qsizetype n = whole_answer(data_)) {
                const int status = data_.mid(9, 3).toInt();
                data_.remove(0, n);
                ++answers_;
                (status == 200 ? *refused_ : status == 429 ? *busy_ : *other_) += 1;
                guess();
            }
        });
        connect(s, &QSslSocket::disconnected, this, [this] {
            data_.clear();
            socket_.release()->deleteLater();
            QMetaObject::invokeMethod(
                this, [this] { connect_again(); }, Qt::QueuedConnection);
        });
    }
    void guess() {
        ++sent_;
        socket_->write(login_request(QStringLiteral("yok.%1.%2").arg(source_).arg(sent_),
                                     QStringLiteral("yanlis-%1").arg(sent_)));
    }

    QString source_;
    quint16 port_;
    std::atomic<int>* refused_;
    std::atomic<int>* busy_;
    std::atomic<int>* other_;
    std::unique_ptr<QSslSocket> socket_;
    QByteArray data_;
    int sent_ = 0;
    int answers_ = 0;
};

// The guessers on a thread of their own, so that they go on while the test's thread waits in
// the program's blocking login.
class GuessFlood : public QThread {
public:
    GuessFlood(int hosts, quint16 port) : hosts_(hosts), port_(port) {}
    ~GuessFlood() override {
        quit();
        wait();
    }
    std::atomic<int> refused{0}; // "Kullanıcı adı veya şifre hatalı."
    std::atomic<int> busy{0};    // 429, turned away unchecked
    std::atomic<int> other{0};   // anything else
    std::atomic<int> hosts_answered{0};
    std::atomic<int> answers{0};

protected:
    void run() override {
        std::vector<std::unique_ptr<Guesser>> guessers;
        for (int i = 0; i < hosts_; ++i)
            guessers.push_back(std::make_unique<Guesser>(
                QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250), port_, &refused,
                &busy, &other));
        QTimer count;
        connect(&count, &QTimer::timeout, [&] {
            int with_answer = 0, total = 0;
            for (const auto& g : guessers) {
                with_answer += g->answers() > 0;
                total += g->answers();
            }
            hosts_answered = with_answer;
            answers = total;
        });
        count.start(50);
        exec();
    }

private:
    int hosts_;
    quint16 port_;
};

} // namespace

class TstVendorGuard : public QObject {
    Q_OBJECT

private:
    const VendorProcess& accounts() {
        if (!accounts_) {
            accounts_ = std::make_unique<VendorProcess>();
            const int shop = accounts_->add_shop(
                QStringLiteral("Merkez Kuyumculuk"), QStringLiteral("127.0.0.1"), 3306,
                QStringLiteral("u"), QStringLiteral("dbpass"), QStringLiteral("merkez_db"),
                QStringLiteral("magaza"));
            if (shop != 1 || !accounts_->add_user(shop, ADMIN, QStringLiteral("Ayşe Yılmaz"),
                                                  QStringLiteral("admin"), ADMIN_PASSWORD))
                qFatal("accounts: %s", qPrintable(accounts_->last_error()));
        }
        return *accounts_;
    }

    std::unique_ptr<VendorProcess> accounts_;

private slots:
    void initTestCase() { qunsetenv("VELMORA_ALLOW_PLAIN_HTTP"); }

    void idle_sockets_of_one_address_leave_room_for_others();
    void guessing_addresses_do_not_hold_up_a_good_login();
    void connection_ends_when_the_request_asks_data();
    void connection_ends_when_the_request_asks();
};

void TstVendorGuard::idle_sockets_of_one_address_leave_room_for_others() {
    auto v = VendorProcess::started_copy(accounts());
    // More than the whole cap of 512, all from one address.
    std::vector<std::unique_ptr<QSslSocket>> idle;
    std::vector<QByteArray> heard(600);
    for (int i = 0; i < 600; ++i) {
        idle.push_back(tls_socket(QStringLiteral("127.0.0.2"), v->port()));
        QSslSocket* s = idle.back().get();
        connect(s, &QSslSocket::readyRead, s, [s, i, &heard] { heard[i] += s->readAll(); });
    }
    // Held: encrypted, open and told nothing. Refused: told 503 and closed by the server.
    const auto count_held = [&] {
        qint64 n = 0;
        for (int i = 0; i < 600; ++i)
            n += idle[i]->isEncrypted() && idle[i]->state() == QAbstractSocket::ConnectedState &&
                 heard[i].isEmpty();
        return n;
    };
    const auto settled = [&] {
        for (int i = 0; i < 600; ++i) {
            const bool held = idle[i]->isEncrypted() &&
                              idle[i]->state() == QAbstractSocket::ConnectedState &&
                              heard[i].isEmpty();
            if (!held && idle[i]->state() != QAbstractSocket::UnconnectedState) return false;
        }
        return true;
    };
    // One address never holds more than an eighth of the cap. (A refused one looks held
    // until its 503 has come, just after the handshake.)
    QTRY_VERIFY_WITH_TIMEOUT(settled() && count_held() <= 512 / 8, WAIT_MS);
    const qint64 held = count_held();
    const auto told =
        std::count_if(heard.begin(), heard.end(), [](const QByteArray& h) { return !h.isEmpty(); });
    qInfo("600 idle connections from one address: %lld held, %lld refused with 503, the rest "
          "closed unanswered",
          held, qint64(told));
    QVERIFY(held > 0);
    for (int i = 0; i < 600; ++i)
        if (!heard[i].isEmpty())
            QVERIFY2(heard[i].startsWith("HTTP/1.1 503"), heard[i].constData());

    // Meanwhile another address logs in and reads the rates.
    const LoginResult login = LoginClient(v->base_url()).login(ADMIN, ADMIN_PASSWORD);
    QVERIFY2(login.success, qPrintable(login.message));
    QVERIFY(LiveRateService(v->base_url()).fetch_rates().has_value());
    // The held ones are still there: nobody was pushed out to make room.
    QCOMPARE(count_held(), held);
}

void TstVendorGuard::guessing_addresses_do_not_hold_up_a_good_login() {
    // No back-off: every guess is hashed, the worst case for the hashing threads.
    auto v = VendorProcess::started_copy(
        accounts(), {QStringLiteral("--max-failures"), QStringLiteral("1000000"),
                     QStringLiteral("--max-address-failures"), QStringLiteral("1000000")});
    constexpr int HOSTS = 400;
    GuessFlood flood(HOSTS, v->port());
    flood.start();
    // Every host has had a guess answered, so all of them are guessing at once now.
    QTRY_VERIFY_WITH_TIMEOUT(flood.hosts_answered == HOSTS, WAIT_MS);
    const int before = flood.answers;

    QElapsedTimer clock;
    clock.start();
    const LoginResult login = LoginClient(v->base_url()).login(ADMIN, ADMIN_PASSWORD);
    const qint64 ms = clock.elapsed();
    QVERIFY2(login.success, qPrintable(login.message));
    qInfo("good login while %d addresses guess: %lld ms (goal: at most 1000 ms)", HOSTS, ms);

    // The guessing went on during the login (answered both ways) and after it.
    QTRY_VERIFY_WITH_TIMEOUT(flood.answers > before + HOSTS, WAIT_MS);
    qInfo("guesses answered: %d refused after the check, %d turned away unchecked (429)",
          int(flood.refused), int(flood.busy));
    QCOMPARE(int(flood.other), 0);
    QVERIFY(flood.refused > 0);
    QVERIFY(flood.busy > 0);
    QVERIFY(LiveRateService(v->base_url()).fetch_rates().has_value());
}

void TstVendorGuard::connection_ends_when_the_request_asks_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("connection");
    QTest::addColumn<bool>("closes");
    QTest::newRow("1.1 close") << QByteArray("HTTP/1.1") << QByteArray("close") << true;
    QTest::newRow("1.1 close among tokens")
        << QByteArray("HTTP/1.1") << QByteArray("TE, Close") << true;
    QTest::newRow("1.0 without keep-alive") << QByteArray("HTTP/1.0") << QByteArray() << true;
    QTest::newRow("1.0 keep-alive") << QByteArray("HTTP/1.0") << QByteArray("keep-alive") << false;
    QTest::newRow("1.1 default") << QByteArray("HTTP/1.1") << QByteArray() << false;
}

void TstVendorGuard::connection_ends_when_the_request_asks() {
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, connection);
    QFETCH(bool, closes);
    auto v = VendorProcess::started_copy(accounts());
    auto s = tls_socket(QStringLiteral("127.0.0.3"), v->port());
    QByteArray data;
    int answers = 0;
    int not_ok = 0;
    connect(s.get(), &QSslSocket::readyRead, s.get(), [&] {
        data += s->readAll();
        while (const qsizetype n = whole_answer(data)) {
            not_ok += !data.startsWith("HTTP/1.1 200");
            data.remove(0, n);
            ++answers;
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(s->isEncrypted(), WAIT_MS);
    QByteArray request = "GET /api/api_rates.php " + version + "\r\nHost: 127.0.0.1\r\n";
    if (!connection.isEmpty()) request += "Connection: " + connection + "\r\n";
    request += "\r\n";
    s->write(request);
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, WAIT_MS);
    QCOMPARE(not_ok, 0);
    if (closes) {
        QTRY_COMPARE_WITH_TIMEOUT(s->state(), QAbstractSocket::UnconnectedState, WAIT_MS);
        return;
    }
    // Still open: a second request on the same connection is answered.
    QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
    s->write(request);
    QTRY_COMPARE_WITH_TIMEOUT(answers, 2, WAIT_MS);
    QCOMPARE(not_ok, 0);
    QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
}

QTEST_GUILESS_MAIN(TstVendorGuard)
#include "tst_vendor_guard.moc"
