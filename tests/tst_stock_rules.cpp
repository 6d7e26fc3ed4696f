#include <QtTest>
class TstStockRules : public QObject { Q_OBJECT };
QTEST_MAIN(TstStockRules)
#include "tst_stock_rules.moc"
