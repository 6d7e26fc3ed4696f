#include <QtTest>

class TstCheckoutConcurrency : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TstCheckoutConcurrency)
#include "tst_checkout_concurrency.moc"
