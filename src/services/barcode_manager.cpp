/*
 * Draws a Code 128 symbol with zint, paints it with two lines of text onto a white label and
 * stores the label as a PNG. generate_barcode_image runs the whole path: render_code128 for the
 * bars, label_layout for the size and positions, the painter, then the file. The fonts come from
 * one process-wide state, filled when they are first needed and kept until set_font_dirs marks it
 * stale. A step that fails throws to the single handler at the end, which prints the reason and
 * returns an empty path.
 */
#include "services/barcode_manager.h"

#include "domain/label_layout.h"
#include "models/console.h"

#include <QDir>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <zint.h>

namespace {

// The raster's module is a whole number of pixels (2 at 300 dpi, 0.169 mm): fractional
// modules come out as bars of uneven width, which scanners misread.
int module_px() {
    // 0.15 * 300 / 25.4 is 1.77, which rounds to 2. The floor of 1 keeps a coarser setting from
    // giving a module of no pixels, by which render_code128 divides.
    return std::max(1,
                    int(std::lround(BarcodeManager::MODULE_WIDTH_MM * BarcodeManager::DPI / 25.4)));
}

// Rounds to the nearest whole pixel: at 300 dpi the 4.0 mm bars become 47 pixels and the 1.5 mm
// quiet zone 18.
int mm_to_px(double mm) {
    return int(std::lround(mm * BarcodeManager::DPI / 25.4));
}

struct LabelFonts {
    bool arial = false;
    QFont name;
    QFont detail;
};

// `fonts` holds good only while `resolved` is true. `families` outlives a change of folders,
// because a font stays registered with Qt.
struct FontState {
    QStringList dirs; // empty: the system's
    bool resolved = false;
    LabelFonts fonts;
    QHash<QString, QString> families; // file path -> loaded family
};

// Built at the first call and not at program start, since Qt wants a QGuiApplication before a
// QFont is made.
FontState& font_state() {
    static FontState state;
    return state;
}

QStringList system_font_dirs() {
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    dirs << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts")
         << QDir::home().filePath(QStringLiteral(".fonts"));
#ifdef Q_OS_WIN
    dirs << QStringLiteral("C:/Windows/Fonts");
#endif
    // The standard locations may already name the folders added by hand; a second entry would only
    // repeat a recursive search.
    dirs.removeDuplicates();
    return dirs;
}

// Looks the files up by name, as a font library does, case-insensitively (Windows ships
// "ARIALBD.TTF" on some systems).
QString find_font_file(const QStringList& dirs, const QString& file_name) {
    // Folders are tried in list order and the first match ends the search, so an earlier folder
    // wins when several hold the file.
    for (const QString& dir : dirs) {
        if (!QDir(dir).exists()) continue;
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileName().compare(file_name, Qt::CaseInsensitive) == 0) return it.filePath();
        }
    }
    return {};
}

// Registers a font file with Qt at most once per path. A file that failed to load is remembered
// too, as an empty family, and is not tried again.
QString load_family(FontState& state, const QString& path) {
    if (path.isEmpty()) return {};
    auto known = state.families.constFind(path);
    if (known != state.families.constEnd()) return *known;
    const int id = QFontDatabase::addApplicationFont(path);
    // addApplicationFont answers -1 on failure, and value(0) gives an empty string when the file
    // names no family, so both cases look the same to label_fonts().
    const QString family = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    state.families.insert(path, family);
    return family;
}

// Searches the disk only while the state is unresolved; later labels get the cached pair. A failed
// search is cached as well, so fonts installed meanwhile are seen only after set_font_dirs().
const LabelFonts& label_fonts() {
    FontState& state = font_state();
    if (state.resolved) return state.fonts;
    const QStringList dirs = state.dirs.isEmpty() ? system_font_dirs() : state.dirs;
    const QString bold = load_family(state, find_font_file(dirs, QStringLiteral("arialbd.ttf")));
    const QString regular = load_family(state, find_font_file(dirs, QStringLiteral("arial.ttf")));
    LabelFonts f;
    if (!bold.isEmpty() && !regular.isEmpty()) {
        f.arial = true;
        f.name = QFont(bold);
        // Both files can report the same family name, so the bold flag is what picks the bold
        // face.
        f.name.setBold(true);
        f.detail = QFont(regular);
    } else {
        // Either file missing: both lines in the default font.
        f.name = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.detail = f.name;
    }
    f.name.setPixelSize(LabelLayout::NAME_PIXEL_SIZE);
    f.detail.setPixelSize(LabelLayout::DETAIL_PIXEL_SIZE);
    state.fonts = f;
    state.resolved = true;
    return state.fonts;
}

// zint's symbol and its bitmap must go back through ZBarcode_Delete; the deleter does so on each
// return path of render_code128.
struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

QImage BarcodeManager::render_code128(const QString& code, QString* error) {
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        if (error) *error = QStringLiteral("Code 128 renderer unavailable");
        return {};
    }
    const int module = module_px();
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE; // UTF-8 in; Code 128 takes Latin-1 and refuses the rest
    symbol->show_hrt = 0;
    symbol->scale = float(module) / 2.0f; // zint's raster draws 2 pixels per module at scale 1
    // zint measures height and white space in modules, not pixels. With a module of 2 pixels, 47
    // pixels of height become 23.5 modules and 18 pixels of quiet zone become 9.
    symbol->height = float(mm_to_px(MODULE_HEIGHT_MM)) / float(module);
    symbol->whitespace_width = int(std::lround(double(mm_to_px(QUIET_ZONE_MM)) / module));
    symbol->whitespace_height = 0;
    symbol->border_width = 0;
    const QByteArray data = code.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
        0);
    // Codes below ZINT_ERROR are warnings, which still leave a usable bitmap.
    if (rc >= ZINT_ERROR || !symbol->bitmap) {
        if (error) *error = QString::fromUtf8(symbol->errtxt).trimmed();
        if (error && error->isEmpty()) *error = QStringLiteral("Code 128 error %1").arg(rc);
        return {};
    }
    // zint packs its rows as 3 bytes per pixel without padding, while QImage would assume rows
    // aligned to 4 bytes; the explicit stride keeps the picture from skewing. This image only
    // borrows zint's memory.
    const QImage view(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height,
                      symbol->bitmap_width * 3, QImage::Format_RGB888);
    return view.convertToFormat(QImage::Format_RGB32); // a deep copy; zint frees its bitmap
}

QString BarcodeManager::default_output_path() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("velmora_barcode.png"));
}

QString BarcodeManager::generate_barcode_image(const QString& barcode_code,
                                               const QString& product_name,
                                               const QString& weight_str,
                                               const QString& output_path, QImage* rendered) {
    const QString path = output_path.isEmpty() ? default_output_path() : output_path;
    try {
        QString error;
        const QImage symbol = render_code128(barcode_code, &error);
        if (symbol.isNull()) throw std::runtime_error(error.toStdString());

        const LabelLayout layout =
            label_layout(symbol.size(), product_name, weight_str, barcode_code);
        QImage label(layout.size, QImage::Format_RGB32);
        if (label.isNull()) throw std::runtime_error("cannot create the label image");
        label.fill(Qt::white);
        {
            const LabelFonts& fonts = label_fonts();
            // Lives only inside this block, so that painting has ended before the image is encoded
            // below.
            QPainter painter(&label);
            painter.drawImage(layout.symbol_at, symbol);
            painter.setPen(Qt::black);
            // The rectangles below are only 10 pixels high and serve as anchors for the top left
            // corner; TextDontClip lets the letters reach beyond them.
            const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
            painter.setFont(fonts.name);
            painter.drawText(QRect(layout.name_at, QSize(layout.size.width(), 10)), flags,
                             layout.name_line);
            painter.setFont(fonts.detail);
            painter.drawText(QRect(layout.detail_at, QSize(layout.size.width(), 10)), flags,
                             layout.detail_line);
        }
        // Written whole: a reader never sees half a file, and a failed write keeps the old one.
        // Light compression (PNG stays lossless): the preview rewrites the file at every change
        // of the weight, and the label is a few kilobytes either way.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
        // When encoding fails, commit() is not reached and QSaveFile discards its temporary file.
        if (!label.save(&file, "PNG", 90) || !file.commit())
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
        // Set only after the commit, so on failure the caller's image keeps what it held.
        if (rendered) *rendered = label;
        return path;
    } catch (const std::exception& e) {
        console_print(QStringLiteral("Barkod hatası: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

// Only marks the fonts stale; the search runs at the next label or arial_available() call.
void BarcodeManager::set_font_dirs(const QStringList& dirs) {
    FontState& state = font_state();
    state.dirs = dirs;
    state.resolved = false;
}

QStringList BarcodeManager::font_dirs() {
    const FontState& state = font_state();
    return state.dirs.isEmpty() ? system_font_dirs() : state.dirs;
}

// May itself run the font search, when nothing has resolved the fonts yet.
bool BarcodeManager::arial_available() {
    return label_fonts().arial;
}
