// The receipt printer's bytes: a 50-line stored receipt as ESC/POS (goal: at most 5 ms), beside
// the roll layout's rows of the same receipt, which it is made from.
#include "bench_registry.h"
#include "bench_support.h"

#include "domain/escpos_receipt.h"
#include "domain/receipt_layout.h"
#include "domain/tag_language.h"

namespace {

// Builds the receipt from fixed values, the date included, so that each run formats the same text.
// The names hold Turkish letters, so characters outside ASCII are part of the work measured.
StoredReceipt fifty_lines() {
    StoredReceipt r;
    r.sale.id = 987654;
    r.sale.transaction_type = QStringLiteral("SALE");
    r.sale.date = QDateTime(QDate(2026, 12, 20), QTime(14, 3, 5));
    r.snapshot.shop_name = QStringLiteral("Altınbaş Kuyumculuk Çarşı Şubesi");
    r.snapshot.cashier = QStringLiteral("kasiyer.ayşe");
    for (int i = 1; i <= 50; ++i) {
        SnapshotLine l;
        l.line_no = i;
        l.barcode = QStringLiteral("BLZ-%1").arg(10000 + i);
        l.name = QStringLiteral("Şahane İşlemeli Çift Sıra Burma Bilezik %1").arg(i);
        l.quantity = 1 + i % 3;
        l.weight_gr = 12.35;
        l.purity = 0.916;
        l.labor_milyem = 0.05;
        l.rate_key = QStringLiteral("HAS");
        l.rate_value = 2950.45;
        l.line_total = 36880.63 * l.quantity;
        r.lines << l;
        // The total is the sum of the lines: 101 pieces in all, 3,724,943.63.
        r.sale.total_amount_tl += l.line_total;
    }
    // The last value equals the rate_value of the lines, so receipt and rate agree.
    r.rates << SnapshotRate{0, 1, 0, "HAS", "Has Altın", 2890.10, 2950.45};
    return r;
}

// The receipt is built once, outside the timing; both medians come from 200 runs on the same
// object.
BenchRegistration escpos_receipt(QStringLiteral("escpos_receipt_bytes_ms"), [](BenchContext& ctx) {
    const StoredReceipt r = fifty_lines();
    escpos::ReceiptOptions options;
    options.drawer_kick = true;
    qsizetype size = 0;
    // Adding up the sizes uses each result, so the calls cannot be dropped as having no effect.
    const double bytes =
        bench_support::median_ms([&] { size += escpos::receipt_bytes(r, options).size(); }, 200);
    const double rows = bench_support::median_ms(
        [&] { size += receipt_layout::rows(r, receipt_layout::Paper::Roll80).size(); }, 200);
    ctx.report_ms_against(QStringLiteral("escpos_receipt_bytes"), bytes,
                          QStringLiteral("_layout_rows_ms"), rows);
    // Made once more because size has by now summed up all the runs; this is the length of a
    // single receipt.
    ctx.report(QStringLiteral("escpos_receipt_bytes_size"),
               double(escpos::receipt_bytes(r, options).size()), QStringLiteral("bytes"));
    Q_UNUSED(size);
});

// Times one tag with fixed content and default options, 200 times.
BenchRegistration tag_zpl(QStringLiteral("tag_zpl_ms"), [](BenchContext& ctx) {
    const tag_language::TagContent content{QStringLiteral("BLZ-48213"),
                                           QStringLiteral("22 Ayar Burma Bilezik"),
                                           QStringLiteral("12.50gr"), QStringLiteral("0.916")};
    qsizetype size = 0;
    const double ms =
        bench_support::median_ms([&] { size += tag_language::zpl(content, {}).size(); }, 200);
    ctx.report(QStringLiteral("tag_zpl_ms"), ms, QStringLiteral("ms"));
    Q_UNUSED(size);
});

} // namespace
